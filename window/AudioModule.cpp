// The audio module: the only part of the program that links the multimedia stack.
#include "AudioModule.h"

#include <type_traits>

#include <QtGlobal>

#include "AudioSinkOutput.h"

extern "C" Q_DECL_EXPORT SoundOutput* SotoskopCreateSoundOutput() {
    return new AudioSinkOutput;
}

static_assert(std::is_same_v<decltype(&SotoskopCreateSoundOutput), CreateSoundOutputFunction>);
