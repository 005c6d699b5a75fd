#pragma once

#include "SoundOutput.h"

// The one entry of the audio module: a new output on the default audio device, which the
// caller owns.
using CreateSoundOutputFunction = SoundOutput* (*)();
inline constexpr char kCreateSoundOutputSymbol[] = "SotoskopCreateSoundOutput";
