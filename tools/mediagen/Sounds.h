#pragma once

#include <cstdint>
#include <vector>

namespace mediagen {

inline constexpr int kSampleRate = 22050;

// One sound of the program's wave list, in list order, with the Ident stored beside it.
struct Sound {
    int ident = 0;
    std::vector<std::int16_t> samples;
};

// The key click, an unused blip and the "found" chime, synthesised from fixed parameters so
// that every run gives the same samples.
std::vector<Sound> makeSounds();

}  // namespace mediagen
