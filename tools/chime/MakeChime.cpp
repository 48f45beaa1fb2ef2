// Writes the alarm's standard sound: a soft three-note bell chime, 16-bit
// mono PCM WAV. Usage: make_chime <output.wav>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;

struct Note
{
    double start;     // seconds
    double frequency; // Hz
    double gain;
};

// A struck bell: the fundamental with a few quieter partials, each fading
// away exponentially, the higher ones faster; a few milliseconds of attack
// keep the onset free of clicks.
double Bell(double t, double f)
{
    if (t < 0)
        return 0;
    const double attack = std::min(1.0, t / 0.004);
    static const double partials[][3] = {
        // ratio, amplitude, decay per second
        {1.0, 1.00, 3.2},
        {2.0, 0.35, 5.0},
        {3.0, 0.12, 7.5},
        {4.2, 0.06, 11.0},
    };
    double v = 0;
    for (const auto &p : partials)
        v += p[1] * std::exp(-p[2] * t) * std::sin(2 * Pi * f * p[0] * t);
    return attack * v;
}

void PutLE(std::ofstream &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xff));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.wav\n", argv[0]);
        return 2;
    }
    // C major arpeggio, rising: C5, E5, G5.
    const Note notes[] = {{0.00, 523.25, 0.55}, {0.22, 659.25, 0.50}, {0.44, 783.99, 0.55}};
    const double length = 1.6;
    const int count = int(length * SampleRate);
    std::vector<int16_t> samples(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        double v = 0;
        for (const Note &n : notes)
            v += n.gain * Bell(t - n.start, n.frequency);
        // Fade the tail to silence over the last 0.2 s.
        const double tail = (length - t) / 0.2;
        if (tail < 1)
            v *= tail;
        v *= 0.45;
        if (v > 1)
            v = 1;
        if (v < -1)
            v = -1;
        samples[size_t(i)] = int16_t(std::lround(v * 32767));
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const uint32_t dataBytes = uint32_t(samples.size() * sizeof(int16_t));
    out.write("RIFF", 4);
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);             // fmt chunk size
    PutLE(out, 1, 2);              // PCM
    PutLE(out, 1, 2);              // mono
    PutLE(out, SampleRate, 4);
    PutLE(out, SampleRate * 2, 4); // bytes per second
    PutLE(out, 2, 2);              // block align
    PutLE(out, 16, 2);             // bits per sample
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    for (int16_t s : samples)
        PutLE(out, uint16_t(s), 2);
    out.close();
    return out ? 0 : 1;
}
