// The three pattern helpers over arbitrary patterns, replacements and subjects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "PerlRegEx.h"

namespace {

struct Parts {
    std::string_view pattern;
    std::string_view replacement;
    std::string_view subject;
};

// pattern NUL replacement NUL subject; a missing part is empty. The subject may hold NULs,
// a pattern can still ask for one with an escape.
Parts split(std::string_view input) {
    Parts parts;
    std::size_t nul = input.find('\0');
    parts.pattern = input.substr(0, nul);
    if (nul == std::string_view::npos) {
        return parts;
    }
    input.remove_prefix(nul + 1);
    nul = input.find('\0');
    parts.replacement = input.substr(0, nul);
    if (nul != std::string_view::npos) {
        parts.subject = input.substr(nul + 1);
    }
    return parts;
}

// The engine's own match limit lets one hostile pattern run for a second under the
// sanitizers, and a replace loop pays that for every match; a lower limit keeps the fuzzer
// exploring. A pattern can only lower the limit, never raise it, so the failure path is the
// same one.
constexpr std::string_view kLimit = "(*LIMIT_MATCH=10000)";

// What a helper that failed leaves in the caller's variable. Extractions are trimmed, so no
// real result starts with a control character.
constexpr std::string_view kUntouched = "\x01untouched";

struct Answers {
    bool replacedOk = false;
    std::string replaced{kUntouched};
    bool found = false;
    bool extractedOk = false;
    std::string extracted{kUntouched};
};

bool operator==(const Answers& a, const Answers& b) {
    return a.replacedOk == b.replacedOk && a.replaced == b.replaced && a.found == b.found &&
           a.extractedOk == b.extractedOk && a.extracted == b.extracted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Parts p = split({reinterpret_cast<const char*>(data), size});
    // An empty pattern stays empty: that failure is tested too.
    std::string limited;
    if (!p.pattern.empty()) {
        limited.assign(kLimit).append(p.pattern);
        p.pattern = limited;
    }

    // The program keeps one engine for its whole life, with compiled patterns carried from call
    // to call; a fresh engine, called in another order, must answer the same.
    static directory::PerlRegEx kept;
    Answers a;
    a.replacedOk = kept.RegexReplace(p.subject, p.pattern, p.replacement, a.replaced).ok();
    a.found = kept.RegexTest(p.subject, p.pattern);
    a.extractedOk = kept.RegexExtract(p.pattern, p.replacement, p.subject, a.extracted).ok();

    directory::PerlRegEx fresh;
    Answers b;
    b.extractedOk = fresh.RegexExtract(p.pattern, p.replacement, p.subject, b.extracted).ok();
    b.found = fresh.RegexTest(p.subject, p.pattern);
    b.replacedOk = fresh.RegexReplace(p.subject, p.pattern, p.replacement, b.replaced).ok();
    require(a == b, "a fresh engine answers as the kept one");
    require(
        (a.replacedOk || a.replaced == kUntouched) && (a.extractedOk || a.extracted == kUntouched),
        "a failed helper leaves the caller's variable as it was");

    if (a.extracted != kUntouched && !a.extracted.empty()) {
        require(!isSpaceOrControl(a.extracted.front()) && !isSpaceOrControl(a.extracted.back()),
                "an extraction is trimmed");
    }
    // Extract and test share their options: no match for one is no match for the other.
    if (!a.found) {
        require(a.extracted == kUntouched || a.extracted.empty(),
                "without a match an extraction is empty");
    }
    if (p.subject.empty()) {
        require(a.replaced == kUntouched || a.replaced.empty(), "an empty subject stays empty");
    }
    return 0;
}
