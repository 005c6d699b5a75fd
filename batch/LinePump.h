#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string_view>

#include "Answers.h"

// Answers each text on its own line, after what opens the format (the CSV header row). Both
// stop once `out` fails.
void answerTexts(Answerer& answerer, std::span<const std::string_view> texts, std::ostream& out,
                 Numbers numbers = Numbers::Last);

// Answers one text per line of `in` (LF or CR LF; a last line without a break too; CR alone
// where the input holds no LF at all), after what
// opens the format: line by line in constant memory, written in blocks, and always before
// waiting for more input, so whoever feeds lines one at a time gets each answer at once.
void answerLines(Answerer& answerer, std::istream& in, std::ostream& out,
                 Numbers numbers = Numbers::Last);
