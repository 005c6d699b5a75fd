#pragma once

#include <random>

#include "RandomSource.h"

// The program's generator: a Mersenne twister seeded from the high-resolution clock.
class ClockRandom : public RandomSource {
  public:
    void randomize() override;
    int random(int bound) override;

  private:
    std::mt19937 m_engine;
};
