#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

namespace directory {

// The one regular-expression engine of the program and the three text operations built on
// it. Every operation sets the engine up anew (options, subject, pattern, replacement). A
// failure (an empty pattern, one that does not compile, the engine giving up) is a status:
// a failed replace or extract leaves the caller's variable as it was, a failed test answers
// false. Not re-entrant; one thread uses it.
class PerlRegEx {
  public:
    PerlRegEx();
    ~PerlRegEx();
    PerlRegEx(const PerlRegEx&) = delete;
    PerlRegEx& operator=(const PerlRegEx&) = delete;

    // Every match of pattern in subject replaced by the expansion of replacement.
    Status RegexReplace(std::string_view subject, std::string_view pattern,
                        std::string_view replacement, std::string& result);
    bool RegexTest(std::string_view subject, std::string_view pattern);
    // The trimmed expansion of the last match; empty when nothing matches.
    Status RegexExtract(std::string_view pattern, std::string_view replacement,
                        std::string_view subject, std::string& result);

    // How many times a pattern was compiled: compiled patterns are kept and reused.
    std::size_t compileCount() const { return m_compileCount; }

  private:
    struct Compiled;
    enum class Run { Match, NoMatch, Failed };

    void setOptions(std::uint32_t options);
    void setPattern(std::string_view pattern);
    Status compile();
    Run exec(std::string_view subject, std::size_t start);
    Status replaceAll(std::string_view subject, std::string_view replacement);
    void expand(std::string_view subject);

    std::uint32_t m_options = 0;
    // Only read during the call that set it; the compiled form keeps its own copy.
    std::string_view m_pattern;
    const Compiled* m_compiled = nullptr;
    // The subject with room before it, where the tail of what the replacements made is put
    // back for the next search to look behind into.
    std::string m_work;
    // The subject with every match so far replaced.
    std::string m_output;
    std::string m_replacement;
    std::string m_expansion;
    std::size_t m_lastExpansion = 0;
    std::size_t m_lastEnd = 0;
    std::size_t m_matchStart = 0;
    std::size_t m_matchEnd = 0;

    std::vector<std::unique_ptr<Compiled>> m_cache;
    std::size_t m_compileCount = 0;
    struct CompileContext;
    std::unique_ptr<CompileContext> m_context;
};

}  // namespace directory
