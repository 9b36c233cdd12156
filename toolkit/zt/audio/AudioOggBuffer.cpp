#include <zt/audio/AudioOggBuffer.h>

#include "AudioFiles_internal.h"
#include "VorbisReader_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <AL/al.h>

#include <cstring>
#include <memory>

using zt_audio_internal::AudioProblem;

namespace {

// A real WAV file holds a handful of chunks; a walk through more before both the format and
// the data were seen is not worth its time.
constexpr int WAV_MAX_CHUNKS = 1024;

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

struct WavHeader {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    uint32_t dataSize = 0;
    uint64_t dataStart = 0;
};

// Walks the RIFF/WAVE chunks until both "fmt " and "data" were seen and leaves the file at the
// start of the data. Fails on anything but 8- or 16-bit PCM with one or two channels at a rate
// that fits, at the end of the file, and after WAV_MAX_CHUNKS chunks.
bool walkWavHeader(std::FILE* file, WavHeader& header) {
    char tag[4];
    uint32_t riffSize = 0;
    if (!readBytes(file, tag, 4) || std::memcmp(tag, "RIFF", 4) != 0) return false;
    if (!readU32(file, riffSize)) return false;
    if (!readBytes(file, tag, 4) || std::memcmp(tag, "WAVE", 4) != 0) return false;

    // Positions are counted here: a long may be too short for them.
    uint64_t position = 12;
    bool sawFormat = false;
    bool sawData = false;
    for (int chunks = 0; !(sawFormat && sawData); ++chunks) {
        uint32_t size = 0;
        if (chunks == WAV_MAX_CHUNKS || !readBytes(file, tag, 4) || !readU32(file, size))
            return false;
        position += 8;
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            // The PCM fields take 16 bytes; a shorter chunk would make us read into the next one.
            if (size < 16) return false;
            uint32_t formatTag = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
            if (!readU16(file, formatTag) || formatTag != 1) return false;
            if (!readU16(file, channels) || channels < 1 || channels > 2) return false;
            if (!readU32(file, rate) || !zt_audio_internal::frequencyFits(rate)) return false;
            if (!readU32(file, byteRate) || !readU16(file, blockAlign)) return false;
            if (!readU16(file, bits) || (bits != 8 && bits != 16)) return false;
            if (!zt_audio_internal::skipFile(file, bodyBytes(size) - 16)) return false;
            header.channels = static_cast<int>(channels);
            header.rate = static_cast<int>(rate);
            header.bits = static_cast<int>(bits);
            sawFormat = true;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            header.dataSize = size;
            header.dataStart = position;
            if (!zt_audio_internal::skipFile(file, bodyBytes(size))) return false;
            sawData = true;
        } else if (!zt_audio_internal::skipFile(file, bodyBytes(size))) {
            return false;
        }
        position += bodyBytes(size);
    }
    return zt_audio_internal::seekFile(file, static_cast<int64_t>(header.dataStart));
}

} // namespace

zt_AudioOggBuffer::zt_AudioOggBuffer() = default;

zt_AudioOggBuffer::~zt_AudioOggBuffer() {
    end();
}

void zt_AudioOggBuffer::clearBlocks() {
    pcm.clear();
    pcm.shrink_to_fit();
    blockSizes.clear();
    blockSizes.shrink_to_fit();
    blockTimes.clear();
    blockTimes.shrink_to_fit();
    blockCount = 0;
    nextBlock = 0;
}

uint8_t* zt_AudioOggBuffer::blockStorage(int block) {
    const size_t chunk = static_cast<size_t>(block / AUDIO_BLOCKS_PER_CHUNK);
    while (pcm.size() <= chunk)
        pcm.emplace_back(static_cast<size_t>(AUDIO_BLOCK_BYTES) * AUDIO_BLOCKS_PER_CHUNK);
    return pcm[chunk].data() +
           static_cast<size_t>(AUDIO_BLOCK_BYTES) * (block % AUDIO_BLOCKS_PER_CHUNK);
}

void zt_AudioOggBuffer::trimStorage() {
    if (pcm.empty()) return;
    const int inLast = blockCount - AUDIO_BLOCKS_PER_CHUNK * static_cast<int>(pcm.size() - 1);
    if (inLast <= 0) return;
    pcm.back().resize(static_cast<size_t>(AUDIO_BLOCK_BYTES) * static_cast<size_t>(inLast));
    pcm.back().shrink_to_fit();
}

bool zt_AudioOggBuffer::open(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    if (!isDeviceReady()) initDevice();
    // A source of the previous contents must not outlive them, nor the contents a failed open.
    end();
    clearBlocks();
    frequency = 0;

    zt_audio_internal::VorbisReader reader;
    AudioProblem problem = reader.open(zt_platform::nativePath(filename));
    if (problem) return reportError("zt_AudioOggBuffer", "open", problem.code, problem.message);
    format = reader.format();
    const int rate = reader.frequency();
    const int frameBytes = 2 * reader.channelCount();

    // The decoded length is learnt by decoding, never from the stream's own size fields. Each
    // block is decoded aside first, so that storage grows only for audio that is really there.
    // A block starts where the frames before it end.
    char block[AUDIO_BLOCK_BYTES];
    long long frames = 0;
    for (;;) {
        // One link at a time, so that links without audio are charged too.
        const long bytes = reader.read(block, AUDIO_BLOCK_BYTES, 1);
        if (bytes <= 0 && bytes != zt_audio_internal::VorbisReader::LINK_LIMIT) break;
        const size_t charged =
            static_cast<size_t>(blockCount) + (bytes > 0 ? 1 : 0) +
            static_cast<size_t>(AUDIO_LINK_BLOCKS) * static_cast<size_t>(reader.linksSetUp() - 1);
        if (static_cast<size_t>(AUDIO_BLOCK_BYTES) * charged > maxPcmBytes) {
            problem = zt_audio_internal::TOO_LONG;
            break;
        }
        if (bytes < 0) continue;
        std::memcpy(blockStorage(blockCount), block, static_cast<size_t>(bytes));
        blockTimes.push_back(static_cast<double>(frames) / rate);
        blockSizes.push_back(static_cast<int>(bytes));
        frames += bytes / frameBytes;
        ++blockCount;
    }
    if (!problem && blockCount == 0) problem = zt_audio_internal::NO_AUDIO;
    if (problem) {
        clearBlocks();
        return reportError("zt_AudioOggBuffer", "open", problem.code, problem.message);
    }
    trimStorage();
    frequency = rate;
    prepared = false;
    return true;
}

bool zt_AudioOggBuffer::ready() {
    nextBlock = 0;
    if (!prepared) fill(true);
    return true;
}

bool zt_AudioOggBuffer::loadBlock(unsigned buffer, int block) {
    alBufferData(buffer, format, blockStorage(block), blockSizes[static_cast<size_t>(block)],
                 frequency);
    return takeAlError() == AL_NO_ERROR;
}

void zt_AudioOggBuffer::fill(bool createSource) {
    prepared = true;
    if (createSource) makeSource();
    unqueueAll(true);
    for (int n = 0; n < queueSize && nextBlock < blockCount; ++n) {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (loadBlock(buffer, nextBlock))
            alSourceQueueBuffers(source, 1, &buffer);
        else
            alDeleteBuffers(1, &buffer);
        ++nextBlock;
    }
    rewindStopped();
    takeAlError();
}

bool zt_AudioOggBuffer::play() {
    if (!prepared && !ready()) return false;
    if (step()) return true;
    if (!(finished && loopMode)) return false;
    seek(loopStart);
    return step();
}

bool zt_AudioOggBuffer::step() {
    if (positioned) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, static_cast<ALfloat>(position[0]),
                   static_cast<ALfloat>(position[1]), static_cast<ALfloat>(position[2]));
        alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<ALfloat>(referenceDistance));
        updateListener();
    } else {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    }

    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    bool wasPlaying = state == AL_PLAYING;

    // Finished buffers go before the source is restarted: restarting a source that ran dry
    // would play the buffers still queued on it a second time.
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint n = 0; n < processed; ++n) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        bool requeued = false;
        if (!finished && nextBlock < blockCount) {
            if (loadBlock(buffer, nextBlock)) {
                alSourceQueueBuffers(source, 1, &buffer);
                requeued = true;
            }
            ++nextBlock;
        } else {
            finished = true;
        }
        if (!requeued && buffer != 0) alDeleteBuffers(1, &buffer);
    }
    const bool goesOn = startUnlessPlaying(wasPlaying, finished);
    takeAlError();
    return goesOn;
}

double zt_AudioOggBuffer::tell() {
    if (!prepared) return -1.0;
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    int first = nextBlock - queued;
    if (queued <= 0 || first < 0 || first >= blockCount) return -1.0;
    ALfloat offset = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    return blockTimes[static_cast<size_t>(first)] + offset;
}

void zt_AudioOggBuffer::seek(double time) {
    bool wasPrepared = prepared;
    stop();
    int block = 0;
    while (block < blockCount && blockTimes[static_cast<size_t>(block)] < time - 0.00001)
        ++block;
    nextBlock = block;
    finished = false;
    fill(!wasPrepared);
}

void zt_AudioOggBuffer::stop() {
    if (!prepared) return;
    stopAndDeleteProcessed();
    takeAlError();
}

void zt_AudioOggBuffer::end() {
    stop();
    if (prepared) alDeleteSources(1, &source);
    prepared = false;
    finished = false;
    releaseID();
    takeAlError();
}

void zt_AudioOggBuffer::setPosition(double x, double y, double z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    positioned = true;
}

void zt_AudioOggBuffer::setReferenceDistance(double distance) {
    referenceDistance = distance;
}

bool zt_AudioWavBuffer::open(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    if (!isDeviceReady()) initDevice();
    end();
    clearBlocks();
    frequency = 0;

    const zt_platform::FileHandle file =
        zt_platform::openRegularFile(zt_platform::nativePath(filename));
    if (!file) return reportError("zt_AudioWavBuffer", "open", 1, "File Open Error");
    WavHeader header;
    if (!walkWavHeader(file.get(), header)) return false;
    prepared = false;
    return readBuffer(file.get(), header.channels, header.bits, header.dataSize, header.rate);
}

bool zt_AudioWavBuffer::readBuffer(std::FILE* file, int channels, int bits, uint32_t dataSize,
                                   int rate) {
    const int frameBytes = channels * bits / 8;
    if (channels == 2)
        format = bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    else
        format = bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
    const double bytesPerSecond = static_cast<double>(frameBytes) * rate;
    clearBlocks();
    frequency = 0;

    // OpenAL takes whole frames only; a last partial frame cannot be played and is left out.
    const uint32_t wanted = dataSize - dataSize % static_cast<uint32_t>(frameBytes);
    const size_t blocks = (static_cast<size_t>(wanted) + AUDIO_BLOCK_BYTES - 1) / AUDIO_BLOCK_BYTES;
    if (blocks > maxPcmBytes / AUDIO_BLOCK_BYTES)
        return reportError("zt_AudioWavBuffer", "ReadBuffer", zt_audio_internal::TOO_LONG.code,
                           zt_audio_internal::TOO_LONG.message);
    if (wanted == 0)
        return reportError("zt_AudioWavBuffer", "ReadBuffer", zt_audio_internal::NO_AUDIO.code,
                           zt_audio_internal::NO_AUDIO.message);

    // The size field may claim more than the file holds: storage follows the bytes that arrive.
    for (size_t i = 0; i < blocks; ++i) {
        const size_t start = static_cast<size_t>(AUDIO_BLOCK_BYTES) * i;
        const size_t bytes = std::min(static_cast<size_t>(AUDIO_BLOCK_BYTES), wanted - start);
        if (std::fread(blockStorage(static_cast<int>(i)), 1, bytes, file) != bytes) {
            clearBlocks();
            return reportError("zt_AudioWavBuffer", "ReadBuffer", 1, "Read Error");
        }
        blockTimes.push_back(static_cast<double>(start) / bytesPerSecond);
        blockSizes.push_back(static_cast<int>(bytes));
        ++blockCount;
    }
    trimStorage();
    frequency = rate;
    return true;
}
