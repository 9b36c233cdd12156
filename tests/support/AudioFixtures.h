#pragma once
// Fixtures for the audio tests: WAV files built byte by byte, Ogg Vorbis files encoded with
// libvorbisenc, and the capture of what OpenAL Soft's wave backend played.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zt_audio_test {

// A fresh folder under the system's temporary folder, unique to this process.
std::string makeTempFolder(const std::string& tag);

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Little-endian pieces of a RIFF file.
void appendU16(std::vector<uint8_t>& out, uint32_t value);
void appendU32(std::vector<uint8_t>& out, uint32_t value);
void appendTag(std::vector<uint8_t>& out, const char* tag);
// One chunk: tag, size field, body and, for an odd body, the pad byte. `sizeField` < 0 writes
// the body's true size.
void appendChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body,
                 long long sizeField = -1);
// A "fmt " chunk body with the PCM fields and `extraBytes` zero bytes after them.
std::vector<uint8_t> formatBody(int formatTag, int channels, int rate, int bits,
                                int extraBytes = 0);
// "RIFF" size "WAVE" followed by the given chunks.
std::vector<uint8_t> riffFile(const std::vector<uint8_t>& chunks);
// A plain PCM WAV file holding `data`.
std::vector<uint8_t> pcmWav(int channels, int rate, int bits, const std::vector<uint8_t>& data);
// 16-bit samples, interleaved, from values in -1 ... 1.
std::vector<uint8_t> pcm16(const std::vector<float>& samples);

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
