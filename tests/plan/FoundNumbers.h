#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "NumberInText.h"

// Every number the finder reads in the text, in order, ten digits each.
inline std::vector<std::string> foundNumbers(plan::NumberFinder& finder, std::string_view text) {
    std::vector<plan::NumberFound> found;
    finder.findAll(text, found);
    std::vector<std::string> numbers;
    for (const plan::NumberFound& f : found) {
        numbers.emplace_back(f.digits());
    }
    return numbers;
}
