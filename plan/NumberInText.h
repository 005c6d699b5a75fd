#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plan {

// A Russian number found in a text: its ten national digits and where it is written (bytes,
// from the first digit of the trunk prefix or code to the last digit).
struct NumberFound {
    std::array<char, 10> national{};
    std::size_t begin = 0;
    std::size_t end = 0;

    std::string_view digits() const { return {national.data(), national.size()}; }
    bool operator==(const NumberFound&) const = default;
};

// Reads every Russian telephone number of a text as a careful person does, and never guesses.
// The text is taken apart first: groups of digits between separators (blanks of any kind,
// hyphens and dashes, dots, parentheses); dates, times and numbers dialled abroad are set
// apart and give no digits to a number, and a group after a word such as "ИНН", "счёт" or
// "доб." is not a telephone's. Then groups join into a number only as people write one: a
// national number of ten digits beginning with 3, 4, 8 or 9, in one of the groupings used for
// it (3-3-2-2, 3-3-4, 3-7, ten together; a code of four or five digits with the trunk prefix
// or in parentheses), with or without the trunk prefix 8 or 7 or +7, which may be glued to
// the code. A group is never split, and a group written against a letter is no part of one.
// Where the same groups read as two different numbers, neither is taken.
//
// Reads in time in proportion to the text and keeps a bounded window of it; one reader per
// thread, kept between texts so that it allocates nothing once warm.
class NumberFinder {
  public:
    NumberFinder();
    ~NumberFinder();
    NumberFinder(const NumberFinder&) = delete;
    NumberFinder& operator=(const NumberFinder&) = delete;

    // Every number of the text, in the order written, replacing what `found` held.
    void findAll(std::string_view utf8Text, std::vector<NumberFound>& found);

  private:
    // The groups and candidates read, kept for the next text.
    struct State;
    std::unique_ptr<State> m_state;
};

// The last number written in the text, ten digits, into `national`; false when there is none.
bool findNationalNumber(std::string_view utf8Text, std::string& national);

}  // namespace plan
