#include "NumberInText.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "Utf8.h"

namespace plan {
namespace {

enum class Class : std::uint8_t { Digit, Separator, Plus, Letter, Other };

// Classes of the ASCII characters, and of the bytes that begin longer ones (decided apart).
constexpr std::array<Class, 128> asciiClasses() {
    std::array<Class, 128> classes{};
    for (auto& c : classes) {
        c = Class::Other;
    }
    for (char c = '0'; c <= '9'; ++c) {
        classes[static_cast<unsigned char>(c)] = Class::Digit;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        classes[static_cast<unsigned char>(c)] = Class::Letter;
        classes[static_cast<unsigned char>(c - 'a' + 'A')] = Class::Letter;
    }
    for (const char c : {' ', '\t', '-', '.', '(', ')'}) {
        classes[static_cast<unsigned char>(c)] = Class::Separator;
    }
    classes['+'] = Class::Plus;
    return classes;
}

constexpr std::array<Class, 128> kAscii = asciiClasses();

Class classOf(char32_t cp) {
    // No-break, thin and other spaces, as copied from web pages and word processors.
    if (cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F ||
        cp == 0x3000) {
        return Class::Separator;
    }
    // Hyphens and dashes: ‐ ‑ ‒ – — ―, and the minus sign.
    if ((cp >= 0x2010 && cp <= 0x2015) || cp == 0x2212) {
        return Class::Separator;
    }
    // Latin, Greek and Cyrillic letters.
    if ((cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x370 && cp <= 0x52F)) {
        return Class::Letter;
    }
    return Class::Other;
}

constexpr std::size_t kNational = 10;
constexpr std::size_t kPrefixed = 11;
constexpr std::size_t kMostSeparators = 4;

bool isNationalStart(char c) {
    return c == '3' || c == '4' || c == '8' || c == '9';
}

// The groups of the run being read, as many as can still end a number: their digits and
// lengths, the latest last.
class Run {
  public:
    void clear() {
        m_size = 0;
        m_groups = 0;
        m_plus = false;
        m_closed = false;
    }
    void startWithPlus() {
        clear();
        m_plus = true;
    }

    // Adds a whole group; a number that ends with it goes into `national`.
    void add(std::string_view digits, std::array<char, kNational>& national, bool& found) {
        if (m_closed) {
            return;
        }
        if (digits.size() > kPrefixed) {
            clear();  // nothing that holds this group is a number
            return;
        }
        // The groups kept hold fewer than kPrefixed digits (see below), so one more fits.
        m_lengths[m_groups++] = static_cast<std::uint8_t>(digits.size());
        std::memcpy(m_digits.data() + m_size, digits.data(), digits.size());
        m_size += digits.size();
        if (m_plus) {
            // Only +7 and the national number, from the first group on.
            if (m_size == kPrefixed && m_digits[0] == '7' && isNationalStart(m_digits[1])) {
                std::memcpy(national.data(), m_digits.data() + 1, kNational);
                found = true;
            }
            m_closed = m_size >= kPrefixed;
            return;
        }
        std::size_t total = 0;
        for (std::size_t k = m_groups; k-- > 0;) {
            total += m_lengths[k];
            const char* start = m_digits.data() + m_size - total;
            if (total == kNational && isNationalStart(start[0])) {
                std::memcpy(national.data(), start, kNational);
                found = true;
            } else if (total == kPrefixed && (start[0] == '7' || start[0] == '8') &&
                       isNationalStart(start[1])) {
                std::memcpy(national.data(), start + 1, kNational);
                found = true;
            }
            if (total >= kPrefixed) {
                break;
            }
        }
        // Groups that no later number can reach any more go: what stays is under kPrefixed
        // digits, so the next group always has room.
        while (m_groups > 0 && m_size >= kPrefixed) {
            dropFirst();
        }
    }

  private:
    void dropFirst() {
        const std::size_t first = m_lengths[0];
        std::memmove(m_digits.data(), m_digits.data() + first, m_size - first);
        m_size -= first;
        for (std::size_t k = 1; k < m_groups; ++k) {
            m_lengths[k - 1] = m_lengths[k];
        }
        --m_groups;
    }

    // At most kPrefixed - 1 digits stay between groups, and a group adds at most kPrefixed.
    // Read only as far as m_size and m_groups say.
    std::array<char, 2 * kPrefixed> m_digits;
    std::size_t m_size = 0;
    std::array<std::uint8_t, kPrefixed> m_lengths;
    std::size_t m_groups = 0;
    bool m_plus = false;
    // A run after '+' that has passed +7 and ten digits can end no number any more.
    bool m_closed = false;
};

// The class of the character at `p` (before `end`), and its length in bytes.
Class classAt(const char* p, const char* end, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(*p);
    length = 1;
    if (byte < 0x80) {
        return kAscii[byte];
    }
    char32_t cp = 0;
    length = text::utf8Char(std::string_view(p, static_cast<std::size_t>(end - p)), cp);
    if (length == 0) {
        length = 1;
        return Class::Other;
    }
    return classOf(cp);
}

}  // namespace

bool findNationalNumber(std::string_view text, std::string& national) {
    bool found = false;
    std::array<char, kNational> last{};
    Run run;
    // What stands between the last group and here.
    std::size_t separators = 0;
    bool afterSeparator = false;
    bool afterLetter = false;
    bool afterPlus = false;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (static_cast<unsigned>(*p - '0') < 10) {
            const char* const start = p;
            do {
                ++p;
            } while (p < end && static_cast<unsigned>(*p - '0') < 10);
            std::size_t length = 0;
            const bool letterAfter = p < end && classAt(p, end, length) == Class::Letter;
            if (afterLetter || letterAfter) {
                run.clear();  // written against a letter: no part of a number
            } else {
                if (afterPlus) {
                    run.startWithPlus();
                } else if (!afterSeparator || separators > kMostSeparators) {
                    run.clear();
                }
                run.add(std::string_view(start, static_cast<std::size_t>(p - start)), last, found);
            }
            separators = 0;
            afterSeparator = afterLetter = afterPlus = false;
            continue;
        }
        std::size_t length = 0;
        const Class c = classAt(p, end, length);
        p += length;
        if (c == Class::Separator) {
            ++separators;
            afterSeparator = true;
            afterLetter = afterPlus = false;
            continue;
        }
        // Anything else ends the run; a '+' may begin one.
        run.clear();
        separators = 0;
        afterSeparator = false;
        afterLetter = c == Class::Letter;
        afterPlus = c == Class::Plus;
    }
    if (found) {
        national.assign(last.data(), last.size());
    }
    return found;
}

}  // namespace plan
