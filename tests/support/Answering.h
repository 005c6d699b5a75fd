#pragma once

#include <memory>
#include <string>

#include "Answers.h"
#include "Registry.h"
#include "StringList.h"

// Sources of answers made the way the tool makes them, and their answers to a whole input.

std::shared_ptr<const AnswerSource> directoryAnswersOf(const directory::StringList& lists);
std::shared_ptr<const AnswerSource> registryAnswersOf(registry::Registry registry);

// Every line of `input`, answered by a new reader of `source` as the tool answers its
// standard input.
std::string answerLinesOf(const AnswerSource& source, const std::string& input,
                          Format format = Format::Tsv);
