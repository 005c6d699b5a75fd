/*
 * Builds the immutable objects that answers are read from, each with its /health text written out
 * in advance as one line of JSON. Built-in answers and registry files each have their own way in,
 * and a refused reload yields a copy of the current object with the reason added at the end of
 * that text.
 */
#include "Source.h"

#include <ctime>

#include "Json.h"
#include "RegistryAnswers.h"

namespace service {

namespace {

// An instant in UTC as JSON texts usually write it: "2026-12-16T11:00:00Z".
std::string isoTime(std::int64_t secondsSince1970) {
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // A four-digit year takes 20 characters and the closing null.
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(text, n);
}

}  // namespace

std::shared_ptr<const Source> Source::builtIn(std::shared_ptr<const AnswerSource> answers) {
    std::shared_ptr<Source> source(new Source());
    // Set before the health text is made, since rows() reads through it.
    source->m_answers = std::move(answers);
    source->m_health =
        R"({"status":"ok","source":"built-in","rows":)" + std::to_string(source->rows()) + "}\n";
    return source;
}

Result<std::shared_ptr<const Source>> Source::fromFiles(const std::vector<std::string>& files,
                                                        const Log& log, registry::Streams streams) {
    Result<LoadedRegistry> loaded = loadRegistry(files, log, streams);
    if (!loaded) {
        return loaded.status();
    }
    std::shared_ptr<Source> source(new Source());
    // Copied rather than moved: the coverage is still read through loaded below.
    source->m_answers = loaded->answers;
    source->m_files = std::move(loaded->files);

    std::string& h = source->m_health;
    h = R"({"status":"ok","source":"registry","rows":)" + std::to_string(source->rows()) +
        R"(,"kinds":{)";
    const Coverage& coverage = loaded->answers->coverage();
    // Mobile has to stay first in this list, as it alone is written without a leading comma.
    for (const plan::Kind kind : {plan::Kind::Mobile, plan::Kind::Geographic, plan::Kind::Freephone,
                                  plan::Kind::NonGeographic}) {
        h += kind == plan::Kind::Mobile ? "\"" : ",\"";
        h += std::string(plan::kindName(kind)) + "\":";
        h += std::to_string(coverage.kinds[static_cast<std::size_t>(kind)]);
    }
    h += R"(},"loaded":")" + isoTime(std::time(nullptr)) + R"(","files":[)";
    for (const registry::LoadedFile& file : source->m_files) {
        h += &file == &source->m_files.front() ? "{" : ",{";
        h += R"("path":)";
        appendJsonString(file.path, h);
        h += R"(,"modified":")" + isoTime(file.modified) + R"(","rows":)" +
             std::to_string(file.rows) + "}";
    }
    h += "]}\n";
    return std::shared_ptr<const Source>(std::move(source));
}

std::shared_ptr<const Source> Source::withRefusal(std::string_view reason) const {
    // The copy shares the answers through their pointer, so no rows are duplicated.
    std::shared_ptr<Source> source(new Source(*this));
    std::string& h = source->m_health;
    // A refusal after a refusal replaces it.
    if (const std::size_t at = h.find(R"(,"refused":)"); at != std::string::npos) {
        // The refusal is the last member, so cutting at its start also drops the closing braces,
        // which are written anew below.
        h.resize(at);
    } else {
        h.resize(h.size() - 2);  // "}\n"
    }
    // A text ending in "]}" and a newline thus goes on as "]", the refusal, then one brace for it
    // and one for the whole.
    h += R"(,"refused":{"at":")" + isoTime(std::time(nullptr)) + R"(","reason":)";
    appendJsonString(reason, h);
    h += "}}\n";
    return source;
}

}  // namespace service
