#pragma once
// Reads RIFF/WAVE files of 8- or 16-bit PCM, mono or stereo: the header walk finds the format
// and the data chunk, and reading hands the data out in whole frames.

#include "SoundReader_internal.h"

#include <cstdint>

namespace zt_audio_internal {

class WavReader : public SoundReader {
public:
    // A real WAV file holds a handful of chunks; a walk through more before both the format and
    // the data were seen is not worth its time.
    static constexpr int MAX_CHUNKS = 1024;

    // Refuses (WAV_HEADER) anything but PCM with a "fmt " and a "data" chunk among the first
    // MAX_CHUNKS, CHANNEL_COUNT beyond two channels, SAMPLE_RATE for a rate that does not play
    // at its speed.
    AudioProblem open(zt_platform::FileHandle file) override;
    int format() const override;
    int frequency() const override { return rate; }
    int frameBytes() const override { return bytesPerFrame; }
    long long frames() const override { return dataBytes / bytesPerFrame; }
    long read(char* out, int bytes, int maxLinkChanges) override;
    bool seekTime(double seconds) override;
    double tell() override;

private:
    AudioProblem walkHeader();

    zt_platform::FileHandle file;
    int channels = 1;
    int bits = 16;
    int rate = 0;
    int bytesPerFrame = 2;
    // Where the data starts in the file, and its whole frames' bytes.
    uint64_t dataStart = 0;
    uint64_t dataBytes = 0;
    // Bytes of the data read so far.
    uint64_t consumed = 0;
    bool cutShort = false;
};

} // namespace zt_audio_internal
