/*
 * Builds answer sources from directory lists or a registry, each handed out under shared
 * ownership, and runs a whole input string through an answerer obtained from a source, gathering
 * what it writes into one string.
 */
#include "Answering.h"

#include <sstream>

#include "DirectoryAnswers.h"
#include "LinePump.h"
#include "RegistryAnswers.h"

std::shared_ptr<const AnswerSource> directoryAnswersOf(const directory::StringList& lists) {
    return std::make_shared<const DirectoryAnswers>(directory::Tables::loaded(lists));
}

std::shared_ptr<const AnswerSource> registryAnswersOf(registry::Registry registry) {
    return std::make_shared<const RegistryAnswers>(
        std::make_shared<const registry::Registry>(std::move(registry)));
}

std::string answerLinesOf(const AnswerSource& source, const std::string& input, Format format) {
    std::istringstream in(input);
    std::ostringstream out;
    answerLines(*source.answerer(format), in, out);
    return out.str();
}
