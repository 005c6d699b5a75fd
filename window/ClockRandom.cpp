/*
 * Draws evenly from 0 to bound - 1; until randomize() reseeds the engine, it repeats one fixed
 * sequence.
 */
#include "ClockRandom.h"

#include <chrono>

void ClockRandom::randomize() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    m_engine.seed(static_cast<std::mt19937::result_type>(ticks ^ (ticks >> 32)));
}

int ClockRandom::random(int bound) {
    if (bound <= 1) {
        return 0;
    }
    return std::uniform_int_distribution<int>(0, bound - 1)(m_engine);
}
