#include "NumberInText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "Utf8.h"

namespace plan {
namespace {

// What may stand between two groups of digits of one stretch, as bits.
enum GapBits : std::uint8_t {
    kBlank = 1,
    kDash = 2,
    kDot = 4,
    kOpen = 8,
    kClose = 16,
    kSlash = 32,
    kColon = 64,
    kPlus = 128,
};
// What may stand between the groups of one telephone number.
constexpr std::uint8_t kPhoneGap = kBlank | kDash | kDot | kOpen | kClose;
// Groups further apart than this many characters are not read together.
constexpr std::size_t kMostGapChars = 4;

enum class Class : std::uint8_t { Digit, Gap, Letter, Other };

struct CharClass {
    Class type = Class::Other;
    std::uint8_t gap = 0;
};

constexpr std::array<CharClass, 128> asciiClasses() {
    std::array<CharClass, 128> classes{};
    for (char c = '0'; c <= '9'; ++c) {
        classes[static_cast<unsigned char>(c)] = {Class::Digit, 0};
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        classes[static_cast<unsigned char>(c)] = {Class::Letter, 0};
        classes[static_cast<unsigned char>(c - 'a' + 'A')] = {Class::Letter, 0};
    }
    classes[' '] = {Class::Gap, kBlank};
    classes['\t'] = {Class::Gap, kBlank};
    classes['-'] = {Class::Gap, kDash};
    classes['.'] = {Class::Gap, kDot};
    classes['('] = {Class::Gap, kOpen};
    classes[')'] = {Class::Gap, kClose};
    classes['/'] = {Class::Gap, kSlash};
    classes[':'] = {Class::Gap, kColon};
    classes['+'] = {Class::Gap, kPlus};
    return classes;
}

constexpr std::array<CharClass, 128> kAscii = asciiClasses();

CharClass classOf(char32_t cp) {
    // No-break, thin and other spaces, as copied from web pages and word processors.
    if (cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F ||
        cp == 0x3000) {
        return {Class::Gap, kBlank};
    }
    // Hyphens and dashes: ‐ ‑ ‒ – — ―, and the minus sign.
    if ((cp >= 0x2010 && cp <= 0x2015) || cp == 0x2212) {
        return {Class::Gap, kDash};
    }
    // Latin, Greek and Cyrillic letters.
    if ((cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x370 && cp <= 0x52F)) {
        return {Class::Letter, 0};
    }
    return {};
}

// The class of the character at `p` (before `end`), its code point and its length in bytes.
CharClass classAt(const char* p, const char* end, char32_t& cp, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(*p);
    length = 1;
    if (byte < 0x80) {
        cp = byte;
        return kAscii[byte];
    }
    length = text::utf8Char(std::string_view(p, static_cast<std::size_t>(end - p)), cp);
    if (length == 0) {
        length = 1;
        cp = 0xFFFD;
        return {};
    }
    return classOf(cp);
}

char32_t lower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + ('a' - 'A');
    }
    if (cp >= 0x410 && cp <= 0x42F) {
        return cp + 0x20;
    }
    if (cp == 0x401 || cp == 0x451) {
        return 0x435;  // ё is written е as often
    }
    return cp;
}

// What the word just before a group says of it.
enum class Word : std::uint8_t { None, NotPhone, Time };

// Words after which a group is a tax number, an account, an order, an extension, a flat or a
// house; and the words before a time.
constexpr std::u32string_view kNotPhoneWords[] = {
    U"инн",    U"кпп",      U"огрн",     U"огрнип",    U"бик",    U"окпо",       U"оквэд", U"снилс",
    U"р/с",    U"к/с",      U"р/сч",     U"л/с",       U"счет",   U"сч",         U"лс",    U"заказ",
    U"заказа", U"договор",  U"договора", U"накладная", U"доб",    U"добавочный", U"вн",    U"ext",
    U"кв",     U"квартира", U"д",        U"дом",       U"корп",   U"стр",        U"офис",  U"оф",
    U"индекс", U"паспорт",  U"арт",      U"артикул",   U"инн/кпп"};
constexpr std::u32string_view kTimeWords[] = {U"в", U"с", U"со", U"до", U"по"};

Word wordKind(std::u32string_view word) {
    for (const std::u32string_view w : kNotPhoneWords) {
        if (word == w) {
            return Word::NotPhone;
        }
    }
    for (const std::u32string_view w : kTimeWords) {
        if (word == w) {
            return Word::Time;
        }
    }
    return Word::None;
}

// What a group was found to be before numbers are read: a part of a date, of a time, of a
// number dialled abroad, or a group that a word marks as no telephone's.
enum class Mark : std::uint8_t { None, Date, Time, Abroad, NotPhone };

// The national numbers' groupings that people write: the lengths of the groups after the
// trunk prefix, the code first (a prefix glued to the code is not counted).
constexpr std::array<std::array<std::uint8_t, 4>, 11> kGroupings = {{
    {10, 0, 0, 0},
    {3, 7, 0, 0},
    {3, 3, 4, 0},
    {3, 3, 2, 2},
    {4, 6, 0, 0},
    {4, 2, 2, 2},
    {4, 3, 3, 0},
    {5, 5, 0, 0},
    {5, 1, 2, 2},
    {5, 2, 3, 0},
    {5, 3, 2, 0},
}};

constexpr std::size_t kNational = 10;

// Where the groupings whose code has `length` digits lie in kGroupings: [first, end).
struct GroupingsOf {
    std::size_t first = 0;
    std::size_t end = 0;
};
constexpr std::array<GroupingsOf, kNational + 1> groupingsByCode() {
    std::array<GroupingsOf, kNational + 1> by{};
    for (std::size_t k = kGroupings.size(); k-- > 0;) {
        GroupingsOf& g = by[kGroupings[k][0]];
        g.first = k;
        if (g.end == 0) {
            g.end = k + 1;
        }
    }
    return by;
}
constexpr std::array<GroupingsOf, kNational + 1> kGroupingsByCode = groupingsByCode();

bool isNationalStart(char c) {
    return c == '3' || c == '4' || c == '8' || c == '9';
}

bool isDigit(char c) {
    return static_cast<unsigned>(c - '0') < 10;
}

int valueOf(std::string_view digits) {
    int v = 0;
    for (const char c : digits) {
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

struct NumberFinder::State {
    struct Group {
        std::size_t begin = 0;
        std::size_t end = 0;
        // Where the '+' before it stands, if one does.
        std::size_t plusAt = 0;
        // Every character between the group before and this one, as GapBits.
        std::uint8_t gap = 0;
        // The one character between the group before and this one, or 0.
        std::uint8_t single = 0;
        bool plus = false;
        // Read with the group before: only a few gap characters between them.
        bool joined = false;
        bool letterBefore = false;
        bool letterAfter = false;
        Word word = Word::None;
        Mark mark = Mark::None;

        std::size_t size() const { return end - begin; }
    };

    struct Candidate {
        std::size_t first = 0;
        std::size_t last = 0;
        std::uint64_t national = 0;
        bool accepted = true;
    };

    // Every rule looks at most this many groups away from the group it decides on; numbers are
    // said only for groups this far from the window's end, and the window keeps four times
    // as many of the groups before.
    static constexpr std::size_t kReach = 24;
    static constexpr std::size_t kWindow = 1024;

    std::string_view text;
    std::vector<Group> groups;
    std::vector<Candidate> candidates;
    std::size_t decidedUpTo = 0;
    // The group whose reading without a trunk prefix adds nothing to the candidate before.
    std::size_t skipUnprefixedAt = std::numeric_limits<std::size_t>::max();

    void read(std::vector<NumberFound>& found);
    void decide(bool last, std::vector<NumberFound>& found);

    std::string_view digits(const Group& g) const { return text.substr(g.begin, g.size()); }
    std::string_view digits(std::size_t i) const { return digits(groups[i]); }
    // Written onto the group before it as the groups of one telephone number are.
    bool phoneJoined(std::size_t i) const {
        return i < groups.size() && groups[i].joined && (groups[i].gap & ~kPhoneGap) == 0 &&
               groups[i].mark == Mark::None;
    }
    bool chainedBy(std::size_t i, std::uint8_t separator) const {
        return i < groups.size() && groups[i].joined && groups[i].single == separator;
    }

    void markDates();
    void markTimes();
    void markAbroad();
    std::size_t abroadFrom(std::size_t i);
    void addCandidates(std::size_t i);
    // Adds the candidate read from group `start` with its code at group `code` (or `glued` to
    // a trunk prefix there), if its groups make one; whether they did.
    bool tryNational(std::size_t start, std::size_t code, std::string_view glued, bool prefixed);
};

void NumberFinder::State::markDates() {
    const std::size_t n = groups.size();
    for (std::size_t i = 0; i + 2 < n; ++i) {
        const Group& a = groups[i];
        const Group& b = groups[i + 1];
        const Group& c = groups[i + 2];
        const std::uint8_t sep = b.single;
        if ((sep != kDot && sep != kSlash && sep != kDash) || !b.joined || !c.joined ||
            c.single != sep) {
            continue;
        }
        // A date stands as a token of its own, not chained by its separator to more digits.
        if (chainedBy(i, sep) || chainedBy(i + 3, sep)) {
            continue;
        }
        bool date = false;
        if (sep == kDash) {
            const int y = valueOf(digits(a).substr(0, 4));
            const int m = valueOf(digits(b).substr(0, 2));
            const int d = valueOf(digits(c).substr(0, 2));
            date = a.size() == 4 && b.size() == 2 && c.size() == 2 && y >= 1900 && y <= 2099 &&
                   m >= 1 && m <= 12 && d >= 1 && d <= 31;
        } else {
            const int d = valueOf(digits(a).substr(0, 2));
            const int m = valueOf(digits(b).substr(0, 2));
            const int y = valueOf(digits(c).substr(0, 4));
            date = a.size() <= 2 && b.size() <= 2 && (c.size() == 2 || c.size() == 4) && d >= 1 &&
                   d <= 31 && m >= 1 && m <= 12 && (c.size() == 2 || (y >= 1900 && y <= 2099));
        }
        if (date) {
            groups[i].mark = groups[i + 1].mark = groups[i + 2].mark = Mark::Date;
            i += 2;
        }
    }
}

void NumberFinder::State::markTimes() {
    const std::size_t n = groups.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        Group& h = groups[i];
        Group& m = groups[i + 1];
        if ((m.single != kColon && m.single != kDot) || h.mark != Mark::None ||
            m.mark != Mark::None || !m.joined || h.size() > 2 || m.size() != 2 ||
            valueOf(digits(h)) > 23 || valueOf(digits(m)) > 59) {
            continue;
        }
        bool time = false;
        if (m.single == kColon) {
            time = true;
        } else if (m.single == kDot && !chainedBy(i, kDot) && !chainedBy(i + 2, kDot)) {
            // hh.mm is a time only where a date or a word such as "до" says so.
            const bool afterDate = i > 0 && h.joined && groups[i - 1].mark == Mark::Date;
            const bool beforeDate =
                i + 2 < n && groups[i + 2].joined && groups[i + 2].mark == Mark::Date;
            time = h.word == Word::Time || afterDate || beforeDate;
        }
        if (!time) {
            continue;
        }
        h.mark = m.mark = Mark::Time;
        if (i + 2 < n && groups[i + 2].single == kColon && groups[i + 2].size() == 2 &&
            groups[i + 2].mark == Mark::None) {
            groups[i + 2].mark = Mark::Time;  // seconds
            ++i;
        }
        ++i;
    }
}

// Where a number dialled abroad that starts at group i ends (the group after it), or i.
std::size_t NumberFinder::State::abroadFrom(std::size_t i) {
    const Group& g = groups[i];
    const std::string_view d = digits(g);
    const std::size_t n = groups.size();
    // The digits of the number after its dialling prefix (with the country code but for
    // Kazakhstan's, which shares ours).
    std::size_t next = i + 1;
    std::size_t counted = 0;
    const auto startsWith = [&](std::size_t k, std::string_view s) {
        return k < n && digits(k).starts_with(s);
    };
    const auto kazakh = [&](char c) { return c == '6' || c == '7'; };
    const bool first = !g.joined || (i > 0 && groups[i - 1].mark != Mark::None);
    if (g.plus) {
        if (d[0] != '7') {
            counted = d.size();
        } else if (d.size() > 1 && kazakh(d[1])) {
            counted = d.size() - 1;
        } else if (!(d.size() == 1 && phoneJoined(next) && kazakh(digits(next)[0]))) {
            return i;
        }
    } else if ((d == "8" || d == "7") && phoneJoined(next) && digits(next).size() >= 3 &&
               kazakh(digits(next)[0])) {
        counted = 0;
    } else if (d.size() == 4 && (d[0] == '8' || d[0] == '7') && kazakh(d[1])) {
        counted = 3;
    } else if (d == "8" && phoneJoined(next) && startsWith(next, "10")) {
        counted = digits(next).size() - 2;
        ++next;
    } else if (first && d.starts_with("810")) {
        counted = d.size() - 3;
    } else if (first && d.starts_with("00")) {
        if (d.size() == 2 && !(phoneJoined(next) && digits(next)[0] != '0')) {
            return i;
        }
        counted = d.size() - 2;
    } else {
        return i;
    }
    // The groups that follow are the number's until it has ten digits, however the next
    // number is written: where one number abroad ends is read alike for every style.
    while (phoneJoined(next) && counted < kNational) {
        counted += digits(next).size();
        ++next;
    }
    // A dialling prefix with no digits after it dials nowhere.
    return counted == 0 ? i : next;
}

void NumberFinder::State::markAbroad() {
    const std::size_t n = groups.size();
    for (std::size_t i = 0; i < n; ++i) {
        Group& g = groups[i];
        if (g.mark != Mark::None) {
            continue;
        }
        if (g.word == Word::NotPhone) {
            g.mark = Mark::NotPhone;
            continue;
        }
        const char d = text[g.begin];
        if (!g.plus && d != '8' && d != '7' && d != '0') {
            continue;
        }
        const std::size_t end = abroadFrom(i);
        for (std::size_t k = i; k < end; ++k) {
            groups[k].mark = Mark::Abroad;
        }
        if (end > i) {
            i = end - 1;
        }
    }
}

bool NumberFinder::State::tryNational(std::size_t start, std::size_t code, std::string_view glued,
                                      bool prefixed) {
    const std::size_t n = groups.size();
    std::string_view first = glued;
    if (first.empty()) {
        if (code >= n || (code != start && !phoneJoined(code))) {
            return false;
        }
        first = digits(code);
    }
    if (!isNationalStart(first[0]) || first.size() > kNational) {
        return false;
    }
    const GroupingsOf ofCode = kGroupingsByCode[first.size()];
    for (std::size_t at = ofCode.first; at < ofCode.end; ++at) {
        const auto& grouping = kGroupings[at];
        std::size_t last = code;
        bool match = true;
        for (std::size_t k = 1; k < grouping.size() && grouping[k] != 0; ++k) {
            ++last;
            if (!phoneJoined(last) || digits(last).size() != grouping[k]) {
                match = false;
                break;
            }
        }
        if (!match) {
            continue;
        }
        // A code of four or five digits is read without the trunk prefix only in parentheses.
        if (!prefixed && first.size() != 3 && first.size() != kNational &&
            !((groups[code].gap & kOpen) != 0 && code + 1 < n &&
              (groups[code + 1].gap & kClose) != 0)) {
            return false;
        }
        if (groups[last].letterAfter) {
            return false;
        }
        // Digits chained on by the number's own hyphens or dots make it something else.
        if (last > start) {
            const std::uint8_t after = groups[last].single;
            const std::uint8_t before = groups[start + 1].single;
            if (((after == kDash || after == kDot) && chainedBy(last + 1, after)) ||
                ((before == kDash || before == kDot) && chainedBy(start, before))) {
                return false;
            }
        }
        std::uint64_t national = 0;
        for (const char c : first) {
            national = national * 10 + static_cast<std::uint64_t>(c - '0');
        }
        for (std::size_t k = code + 1; k <= last; ++k) {
            for (const char c : digits(k)) {
                national = national * 10 + static_cast<std::uint64_t>(c - '0');
            }
        }
        // 8 10 dials abroad: no code of ours is 810.
        if (national / 10000000 == 810) {
            return false;
        }
        candidates.push_back({start, last, national, true});
        return true;
    }
    return false;
}

void NumberFinder::State::addCandidates(std::size_t i) {
    const Group& g = groups[i];
    if (g.mark != Mark::None || g.letterBefore) {
        return;
    }
    const std::string_view d = digits(g);
    if (g.plus) {
        // After a '+', only +7 is ours.
        if (d[0] == '7' && tryNational(i, d.size() == 1 ? i + 1 : i, d.substr(1), true) &&
            d.size() == 1) {
            skipUnprefixedAt = i + 1;
        }
        return;
    }
    if (d == "8" || d == "7") {
        // Read without the prefix, the groups after it would give the same number again.
        skipUnprefixedAt = tryNational(i, i + 1, {}, true) ? i + 1 : skipUnprefixedAt;
    } else if ((d[0] == '8' || d[0] == '7') && d.size() >= 4 && d.size() != kNational) {
        tryNational(i, i, d.substr(1), true);
    }
    if (i != skipUnprefixedAt && isNationalStart(d[0]) && d.size() <= kNational &&
        kGroupingsByCode[d.size()].end != 0) {
        tryNational(i, i, {}, false);
    }
}

void NumberFinder::State::decide(bool last, std::vector<NumberFound>& found) {
    const std::size_t n = groups.size();
    const std::size_t limit = last ? n : n - 2 * kReach;
    for (Group& g : groups) {
        g.mark = Mark::None;
    }
    markDates();
    markTimes();
    markAbroad();
    candidates.clear();
    skipUnprefixedAt = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = decidedUpTo >= kReach ? decidedUpTo - kReach : 0; i < n; ++i) {
        addCandidates(i);
    }
    // Candidates come in the order of their first groups: those that share a group with a
    // candidate of another number are both dropped.
    for (std::size_t a = 0; a < candidates.size(); ++a) {
        for (std::size_t b = a + 1;
             b < candidates.size() && candidates[b].first <= candidates[a].last; ++b) {
            if (candidates[a].national != candidates[b].national) {
                candidates[a].accepted = candidates[b].accepted = false;
            }
        }
    }
    // What is left overlaps only readings of the same number: each is said once.
    bool any = false;
    std::size_t coveredUpTo = 0;
    for (const Candidate& c : candidates) {
        if (!c.accepted) {
            continue;
        }
        const bool covered = any && c.first <= coveredUpTo;
        coveredUpTo = any ? std::max(coveredUpTo, c.last) : c.last;
        any = true;
        if (covered || c.first < decidedUpTo || c.first >= limit) {
            continue;
        }
        const Group& g = groups[c.first];
        NumberFound number{{}, g.plus ? g.plusAt : g.begin, groups[c.last].end};
        std::uint64_t digits = c.national;
        for (std::size_t k = kNational; k-- > 0; digits /= 10) {
            number.national[k] = static_cast<char>('0' + digits % 10);
        }
        found.push_back(number);
    }
    if (last) {
        groups.clear();
        decidedUpTo = 0;
        return;
    }
    const std::size_t keep = 4 * kReach;
    groups.erase(groups.begin(), groups.end() - static_cast<std::ptrdiff_t>(keep));
    decidedUpTo = limit - (n - keep);
}

void NumberFinder::State::read(std::vector<NumberFound>& found) {
    groups.clear();
    decidedUpTo = 0;
    const char* const base = text.data();
    const char* p = base;
    const char* const end = p + text.size();
    // What stands between the last group, letter or other character and here.
    std::uint8_t gap = 0;
    std::size_t gapChars = 0;
    std::size_t plusAt = 0;
    bool afterGroup = false;
    bool afterLetter = false;
    // The word before, lower case, while only gap characters follow it.
    std::array<char32_t, 12> word{};
    std::size_t wordSize = 0;
    bool wordPending = false;
    bool slashAfterLetter = false;
    while (p < end) {
        if (isDigit(*p)) {
            const char* const start = p;
            do {
                ++p;
            } while (p < end && isDigit(*p));
            char32_t cp = 0;
            std::size_t length = 0;
            Group g;
            g.begin = static_cast<std::size_t>(start - base);
            g.end = static_cast<std::size_t>(p - base);
            g.gap = gap;
            g.single = gapChars == 1 ? gap : 0;
            g.plus = (gap & kPlus) != 0;
            g.plusAt = plusAt;
            g.joined = afterGroup && gapChars <= kMostGapChars;
            g.letterBefore = afterLetter;
            g.letterAfter = p < end && classAt(p, end, cp, length).type == Class::Letter;
            if (wordPending && wordSize <= word.size()) {
                g.word = wordKind(std::u32string_view(word.data(), wordSize));
            }
            groups.push_back(g);
            if (groups.size() == kWindow) {
                decide(false, found);
            }
            gap = 0;
            gapChars = 0;
            afterGroup = true;
            afterLetter = false;
            wordPending = false;
            wordSize = 0;
            slashAfterLetter = false;
            continue;
        }
        char32_t cp = static_cast<unsigned char>(*p);
        std::size_t length = 1;
        const CharClass c = cp < 0x80 ? kAscii[cp] : classAt(p, end, cp, length);
        p += length;
        if (c.type == Class::Gap) {
            if (c.gap == kPlus) {
                plusAt = static_cast<std::size_t>(p - 1 - base);
            }
            gap |= c.gap;
            ++gapChars;
            slashAfterLetter = c.gap == kSlash && afterLetter;
            afterLetter = false;
            continue;
        }
        gap = 0;
        gapChars = 0;
        afterGroup = false;
        if (c.type == Class::Letter) {
            if (!afterLetter && !slashAfterLetter) {
                wordSize = 0;
            } else if (slashAfterLetter && wordSize < word.size()) {
                word[wordSize++] = U'/';
            }
            if (wordSize < word.size()) {
                word[wordSize++] = lower(cp);
            } else {
                wordSize = word.size() + 1;  // too long to be a word that matters
            }
            wordPending = true;
            afterLetter = true;
            slashAfterLetter = false;
            continue;
        }
        // Other characters end the word, but for the number sign after one ("заказ №").
        afterLetter = false;
        slashAfterLetter = false;
        wordPending = wordPending && cp == U'№';
    }
    decide(true, found);
}

NumberFinder::NumberFinder() : m_state(std::make_unique<State>()) {}

NumberFinder::~NumberFinder() = default;

void NumberFinder::findAll(std::string_view utf8Text, std::vector<NumberFound>& found) {
    found.clear();
    m_state->text = utf8Text;
    m_state->read(found);
}

bool findNationalNumber(std::string_view utf8Text, std::string& national) {
    NumberFinder finder;
    std::vector<NumberFound> found;
    finder.findAll(utf8Text, found);
    if (found.empty()) {
        return false;
    }
    national.assign(found.back().digits());
    return true;
}

}  // namespace plan
