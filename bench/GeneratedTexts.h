#pragma once

#include <cstdint>
#include <string>

// Texts as people paste them into the batch tool, drawn from a fixed seed so that every run
// looks up the same ones: numbers of every form and region, numbers in no block, partial and
// malformed numbers, words, credit words. UTF-8.
class GeneratedTexts {
  public:
    // Mobile numbers as the window reads them, or numbers of every kind (mobile, fixed lines
    // of every region, 8 800) written the ways people and web pages write them.
    enum class Mix { Mobile, WholePlan };

    explicit GeneratedTexts(std::uint64_t seed = 2010, Mix mix = Mix::Mobile)
        : m_state(seed), m_mix(mix) {}

    // The next text, into `text`.
    void next(std::string& text);

  private:
    void nextOfThePlan(std::string& text);
    std::uint64_t draw();
    std::uint64_t below(std::uint64_t bound) { return draw() % bound; }
    void appendDigits(std::string& text, int count);

    std::uint64_t m_state;
    Mix m_mix;
};
