#include "PerlRegEx.h"

#include <algorithm>
#include <cstring>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "CharTables.h"

namespace directory {
namespace {

// The program's patterns are a handful of fixed texts; the bound only keeps arbitrary
// patterns from growing the cache without end.
constexpr std::size_t kCacheLimit = 32;

bool isTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string engineMessage(int error) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(error, buffer, sizeof buffer) < 0) {
        return "error " + std::to_string(error);
    }
    return reinterpret_cast<const char*>(buffer);
}

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

}  // namespace

struct PerlRegEx::Compiled {
    std::uint32_t options = 0;
    std::string pattern;
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    pcre2_match_data* matchData = nullptr;
    bool jit = false;
    // How many characters before its start a match may look at.
    std::size_t lookBehind = 0;
    ~Compiled() { pcre2_match_data_free(matchData); }
};

struct PerlRegEx::CompileContext {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    ~CompileContext() { pcre2_compile_context_free(context); }
};

PerlRegEx::PerlRegEx() : m_context(std::make_unique<CompileContext>()) {
    if (m_context->context != nullptr) {
        pcre2_set_character_tables(m_context->context, cp1251CharTables().data());
    }
}

PerlRegEx::~PerlRegEx() = default;

void PerlRegEx::setOptions(std::uint32_t options) {
    if (options != m_options) {
        m_options = options;
        m_compiled = nullptr;
    }
}

void PerlRegEx::setPattern(std::string_view pattern) {
    m_pattern = pattern;
    if (m_compiled != nullptr && m_compiled->pattern != pattern) {
        m_compiled = nullptr;
    }
}

Status PerlRegEx::compile() {
    if (m_compiled != nullptr) {
        return {};
    }
    if (m_pattern.empty()) {
        return Status::error("empty pattern");
    }
    if (m_context->context == nullptr) {
        return Status::error("no compile context");
    }
    for (const auto& entry : m_cache) {
        if (entry->options == m_options && entry->pattern == m_pattern) {
            m_compiled = entry.get();
            return {};
        }
    }
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // Texts are single bytes in the code page: a pattern may not switch to UTF-8 with (*UTF),
    // under which the compiled code takes bytes that are not UTF-8 on trust.
    std::unique_ptr<pcre2_code, CodeDeleter> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                      m_options | PCRE2_NEVER_UTF, &error, &errorOffset, m_context->context));
    if (code == nullptr) {
        return Status::error("pattern does not compile at " + std::to_string(errorOffset) + ": " +
                             engineMessage(error));
    }
    auto compiled = std::make_unique<Compiled>();
    compiled->code = std::move(code);
    compiled->options = m_options;
    compiled->pattern.assign(m_pattern);
    // Without JIT support (or executable memory) the interpreter runs the pattern instead.
    compiled->jit = pcre2_jit_compile(compiled->code.get(), PCRE2_JIT_COMPLETE) == 0;
    std::uint32_t lookBehind = 0;
    pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
    compiled->lookBehind = lookBehind;
    compiled->matchData = pcre2_match_data_create_from_pattern(compiled->code.get(), nullptr);
    if (compiled->matchData == nullptr) {
        return Status::error("no memory for match data");
    }
    ++m_compileCount;
    if (m_cache.size() >= kCacheLimit) {
        m_cache.clear();
    }
    m_compiled = compiled.get();
    m_cache.push_back(std::move(compiled));
    return {};
}

// Runs over the whole of `subject` from `start`, so that ^ and look-behind see the text
// before the search position.
PerlRegEx::Run PerlRegEx::exec(std::string_view subject, std::size_t start) {
    const Compiled& c = *m_compiled;
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    int rc = PCRE2_ERROR_JIT_BADOPTION;
    if (c.jit) {
        rc = pcre2_jit_match(c.code.get(), text, subject.size(), start, PCRE2_NOTEMPTY, c.matchData,
                             nullptr);
    }
    // The compiled code and the interpreter agree on every match but count their work
    // differently: whenever the compiled code gives up (a step or stack limit), the
    // interpreter decides, so a runaway match stays a failure and nothing else becomes one.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
        rc = pcre2_match(c.code.get(), text, subject.size(), start, PCRE2_NOTEMPTY | PCRE2_NO_JIT,
                         c.matchData, nullptr);
    }
    if (rc == PCRE2_ERROR_NOMATCH) {
        return Run::NoMatch;
    }
    if (rc < 0) {
        return Run::Failed;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(c.matchData);
    // The replace loop moves on by each match and never replaces text behind the search
    // position: a match that begins before it (\K reaching back), is empty, or ends past the
    // subject would break it. The engine promises none of these under our options; a pattern
    // that finds a way is refused all the same.
    if (ovector[0] < start || ovector[1] <= ovector[0] || ovector[1] > subject.size()) {
        return Run::Failed;
    }
    m_matchStart = ovector[0];
    m_matchEnd = ovector[1];
    return Run::Match;
}

// The replacement for the current match of `subject` into m_expansion.
void PerlRegEx::expand(std::string_view subject) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_compiled->matchData);
    const std::uint32_t pairs = pcre2_get_ovector_count(m_compiled->matchData);
    m_expansion.clear();
    for (std::size_t i = 0; i < m_replacement.size(); ++i) {
        const char ch = m_replacement[i];
        if (ch == '\\' && i + 1 < m_replacement.size() && m_replacement[i + 1] >= '1' &&
            m_replacement[i + 1] <= '9') {
            const auto group = static_cast<std::uint32_t>(m_replacement[i + 1] - '0');
            if (group < pairs && ovector[2 * group] != PCRE2_UNSET) {
                m_expansion.append(subject.substr(ovector[2 * group],
                                                  ovector[2 * group + 1] - ovector[2 * group]));
            }
            ++i;
        } else {
            m_expansion.push_back(ch);
        }
    }
}

// Replaces every match in turn. Each search runs over the text as the replacements so far
// left it: it starts right after the last expansion, so it never looks into it, but ^ and
// look-behind see it. Only as much of that text as the pattern can look behind is put back
// in front of the rest of the subject, so the loop is linear in the subject's length.
// m_output ends up holding the whole text, the last expansion ending at m_lastEnd.
Status PerlRegEx::replaceAll(std::string_view subject, std::string_view replacement) {
    m_replacement.assign(replacement);
    m_output.clear();
    m_lastExpansion = 0;
    m_lastEnd = 0;
    if (Status s = compile(); !s) {
        return s;
    }
    if (subject.empty()) {
        return {};
    }
    // One character more than the look-behind, so that an assertion at its far end (^, \b)
    // still sees what stands before it.
    const std::size_t room = m_compiled->lookBehind + 1;
    m_work.assign(room, '\0');
    m_work.append(subject);
    char* const rest = m_work.data() + room;
    const std::size_t length = subject.size();

    std::size_t done = 0;    // how much of the subject the replacements have consumed
    std::size_t behind = 0;  // how many characters of m_output stand before it in m_work
    for (;;) {
        const std::string_view window(rest + done - behind, length - done + behind);
        const Run run = exec(window, behind);
        if (run == Run::Failed) {
            return Status::error("the engine gave up on the subject");
        }
        if (run == Run::NoMatch) {
            break;
        }
        expand(window);
        const std::size_t start = done + (m_matchStart - behind);
        m_output.append(rest + done, start - done).append(m_expansion);
        m_lastExpansion = m_expansion.size();
        m_lastEnd = m_output.size();
        done += m_matchEnd - behind;
        if (done >= length) {
            break;
        }
        behind = std::min(room, m_output.size());
        std::memcpy(rest + done - behind, m_output.data() + m_output.size() - behind, behind);
    }
    // The text after the last match, which the copies above never reach.
    m_output.append(rest + done, length - done);
    return {};
}

Status PerlRegEx::RegexReplace(std::string_view subject, std::string_view pattern,
                               std::string_view replacement, std::string& result) {
    setOptions(PCRE2_CASELESS | PCRE2_MULTILINE | PCRE2_DOTALL);
    setPattern(pattern);
    if (Status status = replaceAll(subject, replacement); !status) {
        return status;
    }
    result.assign(m_output);
    return {};
}

bool PerlRegEx::RegexTest(std::string_view subject, std::string_view pattern) {
    setOptions(PCRE2_CASELESS | PCRE2_MULTILINE);
    setPattern(pattern);
    if (!compile() || subject.empty()) {
        return false;
    }
    return exec(subject, 0) == Run::Match;
}

Status PerlRegEx::RegexExtract(std::string_view pattern, std::string_view replacement,
                               std::string_view subject, std::string& result) {
    setOptions(PCRE2_CASELESS | PCRE2_MULTILINE);
    setPattern(pattern);
    if (Status status = replaceAll(subject, replacement); !status) {
        return status;
    }
    std::string_view last(m_output);
    last = last.substr(m_lastEnd - m_lastExpansion, m_lastExpansion);
    while (!last.empty() && isTrimmed(last.front())) {
        last.remove_prefix(1);
    }
    while (!last.empty() && isTrimmed(last.back())) {
        last.remove_suffix(1);
    }
    result.assign(last);
    return {};
}

}  // namespace directory
