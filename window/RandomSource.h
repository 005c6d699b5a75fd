#pragma once

// The pseudo-random generator behind the banner rotation. Tests put a scripted one in its
// place.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Seeds the generator from the clock; called once, at start.
    virtual void randomize() = 0;
    // A whole number from 0 to bound - 1, each with the same chance.
    virtual int random(int bound) = 0;
};
