#pragma once
// Fixtures for the audio tests: WAV files built byte by byte, Ogg Vorbis files encoded with
// libvorbisenc, a scratch folder with queued reports, and the capture of what OpenAL Soft's wave
// backend played with the checks the tests make of it.

#include "FixtureWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zt_audio_test {

// A fresh folder under the system's temporary folder, unique to this process.
std::string makeTempFolder(const std::string& tag);

// The WAV pieces of the fixture writer: little-endian fields, chunks with their pad byte,
// "fmt " bodies, RIFF files, whole PCM files and 16-bit samples (see FixtureWriter.h).
using zt_fixture::appendChunk;
using zt_fixture::appendTag;
using zt_fixture::appendU16;
using zt_fixture::appendU32;
using zt_fixture::formatBody;
using zt_fixture::pcm16;
using zt_fixture::pcmWav;
using zt_fixture::riffFile;
using zt_fixture::writeFile;

// Encodes `frames` frames at `rate` with `channels` channels; sample(channel, frame) in -1 ... 1.
bool encodeOgg(const std::string& path, int channels, int rate, long frames,
               const std::function<float(int, long)>& sample);

// Points OpenAL Soft at its wave backend writing 16-bit stereo at 44100 Hz into `wavePath`.
// Must run before the first sound is constructed.
void captureTo(const std::string& folder, const std::string& wavePath);

// The 16-bit stereo frames the wave backend wrote so far (its header sizes may not be final).
struct Capture {
    std::vector<int16_t> samples; // interleaved L R
    long dataStart = 0;           // byte offset of the first frame in the file

    static Capture read(const std::string& wavePath);
    long frames() const { return static_cast<long>(samples.size() / 2); }
    // RMS over both channels of frames [from, to), in -1 ... 1 units.
    double rms(long from, long to) const;
    // Frame index for a file size in bytes.
    long frameAt(long fileBytes) const { return (fileBytes - dataStart) / 4; }
};

constexpr int CAPTURE_RATE = 44100;

// Size of a file in bytes, 0 when it does not exist.
long fileBytes(const std::string& path);

void sleepSeconds(double seconds);
double secondsSince(std::chrono::steady_clock::time_point start);

// RMS of each 10 ms window of a capture, in order.
std::vector<double> windowLevels(const Capture& capture);
// First window at or after `from` whose level is inside [low, high); -1 when none is.
int firstWindow(const std::vector<double>& levels, size_t from, double low, double high);

// Where a marked sound is heard in a capture's windows: a loud opening, a body and a closing at
// `body` and `closing` times the opening's level, and the opening again when it loops; and the
// first window after the onset that is nearly silent (-1 for none). -1 for each mark not found.
struct MarkedPass {
    double peak = 0.0;
    int onset = -1;
    int body = -1;
    int closing = -1;
    int again = -1;
    int dropout = -1;
};
MarkedPass findMarkedPass(const std::vector<double>& levels, double body, double closing);
// Expects every mark of a pass heard in order, the closing and the restart `closingAt` and
// `againAt` windows after the onset (give or take `slack` and `againSlack`), and no silence
// before the closing.
void expectWholePassThenAgain(const MarkedPass& pass, int closingAt, int slack, int againAt,
                              int againSlack);

// A scratch folder of its own and the error service queueing reports, for each test of a
// suite that reads sound files.
class AudioFileTest : public ::testing::Test {
protected:
    explicit AudioFileTest(const char* tag) : tag(tag) {}
    void SetUp() override;
    void TearDown() override;
    // Writes `bytes` into the folder as `name`; its path.
    std::string put(const std::string& name, const std::vector<uint8_t>& bytes);

    const char* tag;
    std::string folder;
};

} // namespace zt_audio_test
