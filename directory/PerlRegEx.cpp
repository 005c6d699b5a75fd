#include "PerlRegEx.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "CharTables.h"

namespace directory {
namespace {

// Thrown inside a helper and caught at its boundary, so no failure leaves it.
struct RegexFailure {};

// The program's patterns are a handful of fixed texts; the bound only keeps arbitrary
// patterns from growing the cache without end.
constexpr std::size_t kCacheLimit = 32;

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

struct PerlRegEx::Compiled {
    std::uint32_t options = 0;
    std::string pattern;
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
    bool jit = false;
    ~Compiled() {
        pcre2_match_data_free(matchData);
        pcre2_code_free(code);
    }
};

struct PerlRegEx::CompileContext {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    ~CompileContext() { pcre2_compile_context_free(context); }
};

PerlRegEx::PerlRegEx() : m_context(std::make_unique<CompileContext>()) {
    if (m_context->context != nullptr) {
        pcre2_set_character_tables(m_context->context, Cp1251CharTables().data());
    }
}

PerlRegEx::~PerlRegEx() = default;

void PerlRegEx::SetOptions(std::uint32_t options) {
    if (options != m_options) {
        m_options = options;
        m_compiled = nullptr;
    }
}

void PerlRegEx::SetSubject(std::string_view subject) {
    m_work.assign(subject);
    m_subject = m_work;
    m_position = 0;
    m_matched = false;
}

void PerlRegEx::SetPattern(std::string_view pattern) {
    m_pattern = pattern;
    if (m_compiled != nullptr && m_compiled->pattern != pattern) {
        m_compiled = nullptr;
    }
}

const PerlRegEx::Compiled& PerlRegEx::Compile() {
    if (m_compiled != nullptr) {
        return *m_compiled;
    }
    if (m_pattern.empty() || m_context->context == nullptr) {
        throw RegexFailure{};
    }
    for (const auto& entry : m_cache) {
        if (entry->options == m_options && entry->pattern == m_pattern) {
            m_compiled = entry.get();
            return *m_compiled;
        }
    }
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(), m_options,
                      &error, &errorOffset, m_context->context);
    if (code == nullptr) {
        throw RegexFailure{};
    }
    // Only a pattern that compiles is kept, so a failing one costs no allocation of ours.
    std::unique_ptr<Compiled> compiled;
    try {
        compiled = std::make_unique<Compiled>();
    } catch (...) {
        pcre2_code_free(code);
        throw;
    }
    compiled->code = code;
    compiled->options = m_options;
    compiled->pattern.assign(m_pattern);
    // Without JIT support (or executable memory) the interpreter runs the pattern instead.
    compiled->jit = pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) == 0;
    compiled->matchData = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    if (compiled->matchData == nullptr) {
        throw RegexFailure{};
    }
    ++m_compileCount;
    if (m_cache.size() >= kCacheLimit) {
        m_cache.clear();
    }
    m_compiled = compiled.get();
    m_cache.push_back(std::move(compiled));
    return *m_compiled;
}

// Runs over the whole subject from `start`, so that ^ and look-behind see the text before the
// search position.
bool PerlRegEx::Exec(std::size_t start) {
    const Compiled& c = Compile();
    m_matched = false;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(m_subject.data());
    int rc = PCRE2_ERROR_JIT_BADOPTION;
    if (c.jit) {
        rc = pcre2_jit_match(c.code, subject, m_subject.size(), start, PCRE2_NOTEMPTY, c.matchData,
                             nullptr);
    }
    // The compiled code and the interpreter agree on every match but count their work
    // differently: whenever the compiled code gives up (a step or stack limit), the
    // interpreter decides, so a runaway match stays a failure and nothing else becomes one.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
        rc = pcre2_match(c.code, subject, m_subject.size(), start, PCRE2_NOTEMPTY | PCRE2_NO_JIT,
                         c.matchData, nullptr);
    }
    if (rc == PCRE2_ERROR_NOMATCH) {
        return false;
    }
    if (rc < 0) {
        throw RegexFailure{};
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(c.matchData);
    if (ovector[1] < ovector[0]) {
        throw RegexFailure{};
    }
    m_matchStart = ovector[0];
    m_matchEnd = ovector[1];
    m_position = m_matchEnd;
    m_matched = true;
    return true;
}

bool PerlRegEx::Match() {
    Compile();
    if (m_subject.empty()) {
        return false;
    }
    return Exec(0);
}

bool PerlRegEx::MatchAgain() {
    if (m_position >= m_subject.size()) {
        return false;
    }
    return Exec(m_position);
}

// Expands the replacement for the current match into m_expansion and puts it in place of
// the match; the search then resumes after the expansion and never looks into it.
void PerlRegEx::Replace() {
    const Compiled& c = *m_compiled;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(c.matchData);
    const std::uint32_t pairs = pcre2_get_ovector_count(c.matchData);
    m_expansion.clear();
    for (std::size_t i = 0; i < m_replacement.size(); ++i) {
        const char ch = m_replacement[i];
        if (ch == '\\' && i + 1 < m_replacement.size() && m_replacement[i + 1] >= '1' &&
            m_replacement[i + 1] <= '9') {
            const auto group = static_cast<std::uint32_t>(m_replacement[i + 1] - '0');
            if (group < pairs && ovector[2 * group] != PCRE2_UNSET) {
                m_expansion.append(m_work, ovector[2 * group],
                                   ovector[2 * group + 1] - ovector[2 * group]);
            }
            ++i;
        } else {
            m_expansion.push_back(ch);
        }
    }
    m_work.replace(m_matchStart, m_matchEnd - m_matchStart, m_expansion);
    m_subject = m_work;
    m_position = m_matchStart + m_expansion.size();
    m_matched = false;
}

void PerlRegEx::RegexReplace(std::string_view subject, std::string_view pattern,
                             std::string_view replacement, std::string& result) {
    try {
        SetOptions(PCRE2_CASELESS | PCRE2_MULTILINE | PCRE2_DOTALL);
        SetSubject(subject);
        SetPattern(pattern);
        m_replacement.assign(replacement);
        for (bool found = Match(); found; found = MatchAgain()) {
            Replace();
        }
        result.assign(m_work);
    } catch (...) {
    }
}

bool PerlRegEx::RegexTest(std::string_view subject, std::string_view pattern) {
    try {
        SetOptions(PCRE2_CASELESS | PCRE2_MULTILINE);
        // Nothing is replaced, so the caller's text serves as it is.
        m_subject = subject;
        m_position = 0;
        m_matched = false;
        SetPattern(pattern);
        return Match();
    } catch (...) {
        return false;
    }
}

void PerlRegEx::RegexExtract(std::string_view pattern, std::string_view replacement,
                             std::string_view subject, std::string& result) {
    try {
        SetOptions(PCRE2_CASELESS | PCRE2_MULTILINE);
        SetSubject(subject);
        SetPattern(pattern);
        m_replacement.assign(replacement);
        std::size_t lastStart = 0;
        std::size_t lastLength = 0;
        bool any = false;
        for (bool found = Match(); found; found = MatchAgain()) {
            Replace();
            std::size_t b = 0;
            std::size_t e = m_expansion.size();
            while (b < e && IsTrimmed(m_expansion[b]))
                ++b;
            while (e > b && IsTrimmed(m_expansion[e - 1]))
                --e;
            // The expansion sits in the working copy right before the search position.
            lastStart = m_position - m_expansion.size() + b;
            lastLength = e - b;
            any = true;
        }
        if (any) {
            result.assign(m_work, lastStart, lastLength);
        } else {
            result.clear();
        }
    } catch (...) {
    }
}

}  // namespace directory
