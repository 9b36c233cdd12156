#include "WavReader_internal.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zt_audio_internal {

namespace {

bool readBytes(std::FILE* file, void* out, size_t count) {
    return std::fread(out, 1, count, file) == count;
}

bool readU16(std::FILE* file, uint32_t& value) {
    unsigned char b[2];
    if (!readBytes(file, b, 2)) return false;
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8;
    return true;
}

bool readU32(std::FILE* file, uint32_t& value) {
    unsigned char b[4];
    if (!readBytes(file, b, 4)) return false;
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
}

// A chunk body is its size plus one pad byte when the size is odd.
uint64_t bodyBytes(uint32_t size) {
    return uint64_t(size) + (size & 1u);
}

} // namespace

AudioProblem WavReader::open(zt_platform::FileHandle opened) {
    file = std::move(opened);
    consumed = 0;
    cutShort = false;
    if (!file) return WAV_UNOPENED;
    const AudioProblem problem = walkHeader();
    if (problem) file.reset();
    return problem;
}

// Walks the RIFF/WAVE chunks until both "fmt " and "data" were seen and leaves the file at the
// start of the data; stops at the end of the file and after MAX_CHUNKS chunks.
AudioProblem WavReader::walkHeader() {
    std::FILE* in = file.get();
    char tag[4];
    uint32_t riffSize = 0;
    if (!readBytes(in, tag, 4) || std::memcmp(tag, "RIFF", 4) != 0) return WAV_HEADER;
    if (!readU32(in, riffSize)) return WAV_HEADER;
    if (!readBytes(in, tag, 4) || std::memcmp(tag, "WAVE", 4) != 0) return WAV_HEADER;

    // Positions are counted here: a long may be too short for them.
    uint64_t position = 12;
    bool sawFormat = false;
    bool sawData = false;
    uint32_t dataSize = 0;
    for (int chunks = 0; !(sawFormat && sawData); ++chunks) {
        uint32_t size = 0;
        if (chunks == MAX_CHUNKS || !readBytes(in, tag, 4) || !readU32(in, size)) return WAV_HEADER;
        position += 8;
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            // The PCM fields take 16 bytes; a shorter chunk would make us read into the next one.
            if (size < 16) return WAV_HEADER;
            uint32_t formatTag = 0, channelCount = 0, sampleRate = 0, byteRate = 0, align = 0;
            uint32_t sampleBits = 0;
            if (!readU16(in, formatTag) || formatTag != 1) return WAV_HEADER;
            if (!readU16(in, channelCount)) return WAV_HEADER;
            if (channelCount < 1 || channelCount > 2) return CHANNEL_COUNT;
            if (!readU32(in, sampleRate)) return WAV_HEADER;
            if (!frequencyFits(sampleRate)) return SAMPLE_RATE;
            if (!readU32(in, byteRate) || !readU16(in, align)) return WAV_HEADER;
            if (!readU16(in, sampleBits) || (sampleBits != 8 && sampleBits != 16))
                return WAV_HEADER;
            if (!skipFile(in, bodyBytes(size) - 16)) return WAV_HEADER;
            channels = static_cast<int>(channelCount);
            rate = static_cast<int>(sampleRate);
            bits = static_cast<int>(sampleBits);
            sawFormat = true;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            dataSize = size;
            dataStart = position;
            if (!skipFile(in, bodyBytes(size))) return WAV_HEADER;
            sawData = true;
        } else if (!skipFile(in, bodyBytes(size))) {
            return WAV_HEADER;
        }
        position += bodyBytes(size);
    }
    bytesPerFrame = channels * bits / 8;
    // OpenAL takes whole frames only; a last partial frame cannot be played and is left out.
    dataBytes = dataSize - dataSize % static_cast<uint32_t>(bytesPerFrame);
    return seekFile(in, static_cast<int64_t>(dataStart)) ? AudioProblem{} : WAV_HEADER;
}

int WavReader::format() const {
    if (channels == 2) return bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    return bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
}

long WavReader::read(char* out, int bytes, int) {
    if (!file) return 0;
    if (cutShort) return READ_CUT_SHORT;
    const uint64_t whole = static_cast<uint64_t>(bytes - bytes % bytesPerFrame);
    const size_t wanted = static_cast<size_t>(std::min(whole, dataBytes - consumed));
    if (wanted == 0) return 0;
    size_t got = std::fread(out, 1, wanted, file.get());
    if (got < wanted) {
        // The size field claimed more than the file holds: what arrived plays, then nothing.
        cutShort = true;
        got -= got % static_cast<size_t>(bytesPerFrame);
        if (got == 0) return READ_CUT_SHORT;
    }
    consumed += got;
    return static_cast<long>(got);
}

bool WavReader::seekTime(double seconds) {
    if (!file || !(seconds >= 0.0)) return false;
    const double frame = std::floor(seconds * rate);
    if (frame > static_cast<double>(frames())) return false;
    const uint64_t offset = static_cast<uint64_t>(frame) * static_cast<uint64_t>(bytesPerFrame);
    if (!seekFile(file.get(), static_cast<int64_t>(dataStart + offset))) return false;
    consumed = offset;
    cutShort = false;
    return true;
}

double WavReader::tell() {
    return rate > 0 ? static_cast<double>(consumed / static_cast<uint64_t>(bytesPerFrame)) / rate
                    : 0.0;
}

} // namespace zt_audio_internal
