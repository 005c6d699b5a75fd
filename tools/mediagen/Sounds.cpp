#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mediagen {

namespace {

// Lengths in samples; the program's wave list keeps sounds of exactly these sizes.
constexpr int kClickLength = 3712;
constexpr int kBlipLength = 4492;
constexpr int kChimeLength = 10657;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A fixed-seed xorshift generator: std::uniform_real_distribution may differ between
// standard libraries, this never does.
class Noise {
  public:
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t m_state = 0x2545f491u;
};

double seconds(int sample) {
    return static_cast<double>(sample) / kSampleRate;
}

// Shortens the start and end to a smooth ramp, so no sound begins or ends with a step.
void applyFades(std::vector<double>& wave, double fadeIn, double fadeOut) {
    const int in = static_cast<int>(fadeIn * kSampleRate);
    const int out = static_cast<int>(fadeOut * kSampleRate);
    const int n = static_cast<int>(wave.size());
    for (int i = 0; i < std::min(in, n); ++i) {
        wave[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / in);
    }
    for (int i = 0; i < std::min(out, n); ++i) {
        wave[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / out);
    }
}

// Scales to the given peak (a fraction of full scale) so nothing clips.
std::vector<std::int16_t> toPcm(const std::vector<double>& wave, double peak) {
    double highest = 0.0;
    for (const double v : wave) {
        highest = std::max(highest, std::abs(v));
    }
    const double gain = highest > 0.0 ? peak * 32767.0 / highest : 0.0;
    std::vector<std::int16_t> pcm;
    pcm.reserve(wave.size());
    for (const double v : wave) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(v * gain)));
    }
    return pcm;
}

// A soft, woody tick: a filtered noise burst over a short high tone, gone within 30 ms.
std::vector<std::int16_t> keyClick() {
    std::vector<double> wave(kClickLength);
    Noise noise;
    double smoothed = 0.0;
    for (int i = 0; i < kClickLength; ++i) {
        const double t = seconds(i);
        smoothed += 0.35 * (noise.next() - smoothed);
        const double burst = smoothed * std::exp(-t / 0.0025);
        const double tone = std::sin(kTwoPi * 1850.0 * t) * std::exp(-t / 0.006);
        const double body = std::sin(kTwoPi * 620.0 * t) * std::exp(-t / 0.012);
        wave[i] = 0.55 * burst + 0.35 * tone + 0.25 * body;
    }
    applyFades(wave, 0.0004, 0.02);
    return toPcm(wave, 0.45);
}

// A short rising blip.
std::vector<std::int16_t> blip() {
    std::vector<double> wave(kBlipLength);
    double phase = 0.0;
    for (int i = 0; i < kBlipLength; ++i) {
        const double t = seconds(i);
        const double frequency = 880.0 + 660.0 * std::min(t / 0.06, 1.0);
        phase += kTwoPi * frequency / kSampleRate;
        wave[i] = (std::sin(phase) + 0.2 * std::sin(2.0 * phase)) * std::exp(-t / 0.05);
    }
    applyFades(wave, 0.004, 0.03);
    return toPcm(wave, 0.5);
}

// One struck bell: slightly inharmonic partials, the higher ones dying sooner.
double bell(double t, double fundamental) {
    if (t < 0.0) {
        return 0.0;
    }
    struct Partial {
        double ratio;
        double amplitude;
        double decay;
    };
    constexpr Partial kPartials[] = {
        {1.0, 1.0, 0.28}, {2.01, 0.45, 0.16}, {2.76, 0.22, 0.10}, {5.40, 0.08, 0.05}};
    double sum = 0.0;
    for (const Partial& p : kPartials) {
        sum += p.amplitude * std::sin(kTwoPi * fundamental * p.ratio * t) * std::exp(-t / p.decay);
    }
    const double attack = std::min(t / 0.002, 1.0);
    return sum * attack;
}

// Two bell strokes a fifth apart, the second a little later and softer: "ding-dong" upwards.
std::vector<std::int16_t> chime() {
    std::vector<double> wave(kChimeLength);
    for (int i = 0; i < kChimeLength; ++i) {
        const double t = seconds(i);
        wave[i] = bell(t, 1046.5) + 0.8 * bell(t - 0.085, 1568.0);
    }
    applyFades(wave, 0.0, 0.08);
    return toPcm(wave, 0.6);
}

}  // namespace

std::vector<Sound> makeSounds() {
    return {
        {.ident = 1, .samples = keyClick()},
        {.ident = 2, .samples = blip()},
        {.ident = 0, .samples = chime()},
    };
}

}  // namespace mediagen
