#pragma once
// Fixtures for the audio tests: WAV files built byte by byte, Ogg Vorbis files encoded with
// libvorbisenc, and the capture of what OpenAL Soft's wave backend played.

#include "FixtureWriter.h"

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

} // namespace zt_audio_test
