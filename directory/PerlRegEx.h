#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace directory {

// The one regular-expression engine of the program and the three text operations built on
// it. Every operation sets the engine up anew (options, subject, pattern, replacement) and
// swallows every failure: a failed replace or extract leaves the caller's variable as it
// was, a failed test answers false. Not re-entrant; one thread uses it.
class PerlRegEx {
  public:
    PerlRegEx();
    ~PerlRegEx();
    PerlRegEx(const PerlRegEx&) = delete;
    PerlRegEx& operator=(const PerlRegEx&) = delete;

    // Every match of pattern in subject replaced by the expansion of replacement.
    void RegexReplace(std::string_view subject, std::string_view pattern,
                      std::string_view replacement, std::string& result);
    bool RegexTest(std::string_view subject, std::string_view pattern);
    // The trimmed expansion of the last match; empty when nothing matches.
    void RegexExtract(std::string_view pattern, std::string_view replacement,
                      std::string_view subject, std::string& result);

    // How many times a pattern was compiled: compiled patterns are kept and reused.
    std::size_t CompileCount() const { return m_compileCount; }

  private:
    struct Compiled;

    void SetOptions(std::uint32_t options);
    void SetSubject(std::string_view subject);
    void SetPattern(std::string_view pattern);
    const Compiled& Compile();
    bool Match();
    bool MatchAgain();
    bool Exec(std::size_t start);
    void Replace();

    std::uint32_t m_options = 0;
    // Only read during the call that set it; the compiled form keeps its own copy.
    std::string_view m_pattern;
    const Compiled* m_compiled = nullptr;
    // What the engine runs over: the working copy, or the caller's subject when nothing is
    // replaced.
    std::string_view m_subject;
    std::string m_work;
    std::size_t m_position = 0;
    std::string m_replacement;
    std::string m_expansion;
    std::size_t m_matchStart = 0;
    std::size_t m_matchEnd = 0;
    bool m_matched = false;

    std::vector<std::unique_ptr<Compiled>> m_cache;
    std::size_t m_compileCount = 0;
    struct CompileContext;
    std::unique_ptr<CompileContext> m_context;
};

}  // namespace directory
