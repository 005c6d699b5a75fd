#pragma once

#include <cstdint>
#include <string>

// Texts as people paste them into the batch tool, drawn from a fixed seed so that every run
// looks up the same ones: numbers of every form and region, numbers in no block, partial and
// malformed numbers, words, credit words. UTF-8.
class GeneratedTexts {
  public:
    explicit GeneratedTexts(std::uint64_t seed = 2010) : m_state(seed) {}

    // The next text, into `text`.
    void next(std::string& text);

  private:
    std::uint64_t draw();
    std::uint64_t below(std::uint64_t bound) { return draw() % bound; }
    void appendDigits(std::string& text, int count);

    std::uint64_t m_state;
};
