#pragma once

#include <cstdint>
#include <string_view>

namespace directory {

// The lookup only ever searches with a number text: ten digits, the first a 9. Among such
// texts, text order is number order, so each has an index from 0 (9000000000) up, and any
// text at all, a malformed range bound included, can be placed among them. That turns the
// text comparisons of the range search into integer comparisons with the same answers.

inline constexpr std::uint32_t kNumberCount = 1'000'000'000;

bool isNumberText(std::string_view text);

// The index of a number text (which must be one).
std::uint32_t numberIndex(std::string_view numberText);

// How many number texts are less than `text` under text comparison (unsigned characters,
// a beginning before the longer text): `text <= n` exactly when numberIndex(n) is at least
// this.
std::uint32_t numbersBelow(std::string_view text);

// One past the index of the last number text n with `n <= text`.
std::uint32_t numbersUpTo(std::string_view text);

}  // namespace directory
