// Synthesizes the demo game's assets into a folder: a looping music piece (Ogg Vorbis), two drum
// samples and a chime (PCM WAV), a picture and a bitmap-font sheet (PNG). Everything is made
// from code here, deterministically, so that the build never needs an asset from elsewhere.
//
// usage: make_assets FOLDER

#include "FixtureWriter.h"
#include "OggEncoder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;

using zt_fixture::Rgba;

// Mono 16-bit PCM WAV; samples in -1..1.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples) {
    return zt_fixture::writeFile(
        path.string(), zt_fixture::pcmWav(1, SAMPLE_RATE, 16, zt_fixture::pcm16(samples)));
}

// Rows top to bottom, as PNG stores them.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<Rgba>& pixels) {
    return zt_fixture::writePng(path.string(),
                                zt_fixture::rgbaPicture(width, height, [&](int x, int y) {
                                    // The pixels are one row-major array, so it must hold width
                                    // times height entries; the product is taken as size_t.
                                    return pixels[std::size_t(y) * width + x];
                                }));
}

// ---- sounds --------------------------------------------------------------------

std::vector<float> bassDrum() {
    const int count = int(0.45 * SAMPLE_RATE);
    std::vector<float> out(count);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / SAMPLE_RATE;
        // The pitch falls from a click to a low thump.
        const double frequency = 48.0 + 110.0 * std::exp(-t * 28.0);
        // The phase is summed step by step because the frequency keeps changing, from 158 Hz at
        // the start towards 48 Hz. Computing the sine from frequency times t would bend the pitch
        // wrongly.
        phase += 2 * PI * frequency / SAMPLE_RATE;
        const double body = std::sin(phase) * std::exp(-t * 7.5);
        // A burst of about 2 ms sharpens the attack; by its cut-off at sample 90 it has decayed to
        // under one percent of its start.
        const double click = (i < 90) ? 0.35 * std::exp(-i / 18.0) : 0.0;
        out[i] = float(0.9 * body + click);
    }
    return out;
}

std::vector<float> snareDrum() {
    const int count = int(0.3 * SAMPLE_RATE);
    std::vector<float> out(count);
    // The fixed seed gives the same random sequence on each run, which keeps the generated file
    // repeatable.
    std::minstd_rand random(0x534e);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    float lowpass = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / SAMPLE_RATE;
        const float white = noise(random);
        // A one-pole low-pass that carries its state from sample to sample. Taking 0.6 of it away
        // from the white noise below leaves a brighter hiss.
        lowpass += 0.45f * (white - lowpass);
        const double rattle = (white - 0.6 * lowpass) * std::exp(-t * 16.0);
        const double tone = std::sin(2 * PI * 185.0 * t) * std::exp(-t * 30.0);
        out[i] = float(0.6 * rattle + 0.5 * tone);
    }
    return out;
}

std::vector<float> chime() {
    const int count = int(1.2 * SAMPLE_RATE);
    std::vector<float> out(count);
    const std::array<double, 3> partials{1318.5, 1760.0, 2637.0};
    const std::array<double, 3> levels{0.5, 0.3, 0.12};
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / SAMPLE_RATE;
        double s = 0;
        // Higher partials fade faster, at rates of 3, 5 and 7 per second. The levels add up to
        // 0.92, so the sum cannot reach the clamp in pcm16.
        for (std::size_t p = 0; p < partials.size(); ++p)
            s += levels[p] * std::sin(2 * PI * partials[p] * t) * std::exp(-t * (3.0 + 2.0 * p));
        // A 4 ms ramp from zero avoids a click at the start.
        const double attack = std::fmin(1.0, t / 0.004);
        out[i] = float(s * attack);
    }
    return out;
}

double noteFrequency(int midi) {
    // Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 and 57 gives 220.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A four-bar loop at 120 beats per minute: lead, bass and a soft hi-hat, stereo. Every note
// dies out inside the loop, so the end joins the start without a click.
void music(std::vector<float>& left, std::vector<float>& right) {
    // Seconds in a beat: 16 beats of 0.5 s make 8 s, or 352800 frames a channel.
    constexpr double beat = 0.5;
    constexpr int beats = 16;
    const int count = int(beats * beat * SAMPLE_RATE);
    left.assign(count, 0.0f);
    right.assign(count, 0.0f);

    // Start and length are in beats; the calls to addTone convert them to seconds.
    struct Note {
        double start, length;
        int midi;
    };
    const std::vector<Note> lead = {
        {0, 1, 72},   {1, 0.5, 74},   {1.5, 0.5, 76}, {2, 1, 79},      {3, 1, 76},   {4, 1, 74},
        {5, 0.5, 72}, {5.5, 0.5, 74}, {6, 2, 69},     {8, 1, 72},      {9, 0.5, 76}, {9.5, 0.5, 79},
        {10, 1, 81},  {11, 1, 79},    {12, 0.5, 76},  {12.5, 0.5, 74}, {13, 1, 72},  {14, 1.5, 67},
    };
    const std::array<int, 4> bassRoots{48, 45, 41, 43}; // C, A, F, G

    // Adds one tone on top of what both channels already hold, so the order of the calls hardly
    // matters. Start and length are in seconds, and pan runs from -1 for left to 1 for right.
    auto addTone = [&](double start, double length, double frequency, double level, double pan,
                       bool square) {
        const int first = int(start * SAMPLE_RATE);
        // The extra quarter second holds the release, which has fallen to about 0.0006 by its end.
        // The loop also stops at the end of the piece, so a late tail is cut rather than written
        // past the buffers.
        const int samples = int((length + 0.25) * SAMPLE_RATE);
        for (int i = 0; i < samples && first + i < count; ++i) {
            const double t = double(i) / SAMPLE_RATE;
            const double attack = std::fmin(1.0, t / 0.01);
            const double release = t < length ? 1.0 : std::exp(-(t - length) * 30.0);
            const double envelope = attack * release * std::exp(-t * 1.6);
            double wave = std::sin(2 * PI * frequency * t);
            // Adds the third harmonic at a third of its strength, the second term of a square
            // wave's series, for a brighter lead.
            if (square) wave = 0.7 * wave + 0.3 * std::sin(2 * PI * 3 * frequency * t) / 3;
            const double s = level * envelope * wave;
            // A pan of 0.2 scales left by 0.8 and right by 1.2; the bass, at -0.25, gets 1.25 and
            // 0.75.
            left[first + i] += float(s * (1.0 - pan));
            right[first + i] += float(s * (1.0 + pan));
        }
    };

    for (const Note& note : lead)
        addTone(note.start * beat, note.length * beat * 0.9, noteFrequency(note.midi), 0.22, 0.2,
                true);
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 4; ++step) {
            // Odd steps play a fifth, 7 semitones, above the root, so the first bar goes 48, 55,
            // 48, 55.
            const int root = bassRoots[std::size_t(bar)] + (step % 2 ? 7 : 0);
            addTone((bar * 4 + step) * beat, beat * 0.8, noteFrequency(root), 0.28, -0.25, false);
        }
    std::minstd_rand random(0x4248);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Thirty-two hits, a quarter second apart, with the off-beat ones quieter.
    for (int eighth = 0; eighth < beats * 2; ++eighth) {
        const int first = int(eighth * beat / 2 * SAMPLE_RATE);
        const double level = eighth % 2 ? 0.04 : 0.07;
        // Each hit lasts 2205 samples, or 50 ms, by which time the decay has brought it down to
        // about one percent.
        for (int i = 0; i < SAMPLE_RATE / 20 && first + i < count; ++i) {
            const float s = float(level * noise(random) * std::exp(-i / 500.0));
            left[first + i] += s * 0.8f;
            right[first + i] += s * 1.2f;
        }
    }
}

// ---- pictures --------------------------------------------------------------------

// A "hit" burst: an eight-pointed star, yellow at the centre, orange to the rim, outlined in red.
std::vector<Rgba> hitPicture(int size) {
    std::vector<Rgba> pixels(std::size_t(size) * size, Rgba{0, 0, 0, 0});
    // For an even size the centre falls between two pixels, 31.5 for 64, which keeps the star
    // symmetrical.
    const double centre = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double r = std::hypot(dx, dy);
            // The rim swings eight times in a full turn between 0.19 and 0.47 of the size: about
            // 12 to 30 pixels for a size of 64, so the points stay inside the picture.
            const double rim = size * (0.33 + 0.14 * std::cos(8 * std::atan2(dy, dx)));
            Rgba& p = pixels[std::size_t(y) * size + x];
            // The outline is the last 2.5 pixels along the radius. Pixels beyond the rim keep the
            // transparent fill.
            if (r <= rim - 2.5) {
                const double k = r / rim;
                // Here k stays below 1, so green runs from 240 down towards 120 and blue from 90
                // towards 0, both within a byte.
                p = Rgba{255, uint8_t(240 - 120 * k), uint8_t(90 * (1 - k)), 255};
            } else if (r <= rim) {
                p = Rgba{200, 20, 20, 255};
            }
        }
    return pixels;
}

// Digits 0..9 as 5 x 7 bitmaps, one row a byte, the high bit of five on the left.
constexpr std::array<std::array<uint8_t, 7>, 10> DIGITS = {{
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e},
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f},
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02},
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e},
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e},
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},
}};

// A sheet of ten 28 x 38 cells holding the digits 0..9 in a pop style: white glyphs with a thick
// dark outline on a transparent background.
std::vector<Rgba> fontSheet(int cellWidth, int cellHeight) {
    const int width = cellWidth * 10;
    std::vector<Rgba> pixels(std::size_t(width) * cellHeight, Rgba{0, 0, 0, 0});
    // At scale 4 a glyph covers 20 x 28 pixels. In a 28 x 38 cell that leaves margins of 4 and 5,
    // enough for the 2-pixel outline.
    constexpr int scale = 4, left = 4, top = 5;
    auto inGlyph = [&](int digit, int x, int y) {
        const int gx = (x - left) / scale, gy = (y - top) / scale;
        // The tests on x and y themselves are needed because integer division rounds towards zero:
        // x = 1 gives (1 - 4) / 4 = 0, which would pass for the first column.
        if (x < left || y < top || gx >= 5 || gy >= 7) return false;
        // Column 0 is bit 4 and column 4 is bit 0. The top row of the digit 1, 0x04, therefore
        // lights only column 2, the middle.
        return (DIGITS[std::size_t(digit)][std::size_t(gy)] >> (4 - gx) & 1) != 0;
    };
    for (int digit = 0; digit < 10; ++digit)
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                // The cells lie side by side, so a row of the array crosses all ten digits before
                // the next row begins.
                Rgba& p = pixels[std::size_t(y) * width + digit * cellWidth + x];
                if (inGlyph(digit, x, y)) {
                    // Glyph rows span y = 5 to 32, so the shade falls from 240 to 159 and blue
                    // from 220 to 179, a fade down the digit.
                    const uint8_t shade = uint8_t(255 - 3 * y);
                    p = Rgba{255, shade, uint8_t(shade / 2 + 100), 255};
                    continue;
                }
                // A pixel outside the glyph becomes outline when a glyph pixel lies within 2
                // pixels in both directions, diagonals included. The search uses cell coordinates,
                // so a neighbouring digit never adds to it.
                bool near = false;
                for (int oy = -2; oy <= 2 && !near; ++oy)
                    for (int ox = -2; ox <= 2 && !near; ++ox)
                        near = inGlyph(digit, x + ox, y + oy);
                if (near) p = Rgba{40, 20, 110, 255};
            }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Passing an error code keeps create_directories from throwing; a folder that could not be
    // made shows up as a failed write below.
    std::error_code error;
    for (const char* folder : {"BGM", "drum", "SE", "grp"})
        std::filesystem::create_directories(root / folder, error);

    std::vector<float> left, right;
    music(left, right);
    // Both channels have the same length because music() sizes them together, so left.size()
    // serves as the frame count for either.
    bool ok = zt_writeOggVorbis(
        (root / "BGM" / "stage_01.ogg").string(), 2, SAMPLE_RATE, long(left.size()),
        [&](int channel, long frame) { return channel == 0 ? left[frame] : right[frame]; }, 0.4f,
        0x5a54);
    // The write stands before "&& ok" so that it runs even after an earlier failure; the other
    // order would skip the remaining files.
    ok = writeWav(root / "drum" / "BDTIGHT2.wav", bassDrum()) && ok;
    ok = writeWav(root / "drum" / "SDCRKRM.wav", snareDrum()) && ok;
    ok = writeWav(root / "SE" / "iPhone.wav", chime()) && ok;
    ok = writePng(root / "grp" / "hit.png", 64, 64, hitPicture(64)) && ok;
    // The picture size must match the sheet: ten cells of 28 make 280, at a height of 38.
    ok = writePng(root / "grp" / "pop_font.png", 280, 38, fontSheet(28, 38)) && ok;
    if (!ok) std::fprintf(stderr, "make_assets: could not write every asset into %s\n", argv[1]);
    // The exit code tells a failed write, 1, from wrong usage, 2, so a build can stop on either.
    return ok ? 0 : 1;
}
