#include <zt/audio/AudioOggBuffer.h>

#include "Vorbis_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <AL/al.h>

#include <cstring>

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

bool skipBody(std::FILE* file, uint32_t size) {
    long distance = static_cast<long>(size) + static_cast<long>(size & 1u);
    return std::fseek(file, distance, SEEK_CUR) == 0;
}

struct WavHeader {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    uint32_t dataSize = 0;
    long dataStart = 0;
};

// Walks the RIFF/WAVE chunks until both "fmt " and "data" were seen and leaves the file at the
// start of the data. Fails on anything but 8- or 16-bit PCM with one or two channels, and at the
// end of the file.
bool walkWavHeader(std::FILE* file, WavHeader& header) {
    char tag[4];
    uint32_t riffSize = 0;
    if (!readBytes(file, tag, 4) || std::memcmp(tag, "RIFF", 4) != 0) return false;
    if (!readU32(file, riffSize)) return false;
    if (!readBytes(file, tag, 4) || std::memcmp(tag, "WAVE", 4) != 0) return false;

    bool sawFormat = false;
    bool sawData = false;
    while (!(sawFormat && sawData)) {
        uint32_t size = 0;
        if (!readBytes(file, tag, 4) || !readU32(file, size)) return false;
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            // The PCM fields take 16 bytes; a shorter chunk would make us read into the next one.
            if (size < 16) return false;
            uint32_t formatTag = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
            if (!readU16(file, formatTag) || formatTag != 1) return false;
            if (!readU16(file, channels) || channels < 1 || channels > 2) return false;
            if (!readU32(file, rate) || rate == 0 || rate > 0x7fffffffu) return false;
            if (!readU32(file, byteRate) || !readU16(file, blockAlign)) return false;
            if (!readU16(file, bits) || (bits != 8 && bits != 16)) return false;
            if (!skipBody(file, size - 16)) return false;
            header.channels = static_cast<int>(channels);
            header.rate = static_cast<int>(rate);
            header.bits = static_cast<int>(bits);
            sawFormat = true;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            header.dataSize = size;
            header.dataStart = std::ftell(file);
            if (header.dataStart < 0 || !skipBody(file, size)) return false;
            sawData = true;
        } else if (!skipBody(file, size)) {
            return false;
        }
    }
    return std::fseek(file, header.dataStart, SEEK_SET) == 0;
}

// Bytes from the current position to the end of the file; the position is kept.
long bytesLeft(std::FILE* file) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? end - here : 0;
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
    blockTimes.clear();
    blockCount = 0;
    nextBlock = 0;
}

bool zt_AudioOggBuffer::open(const std::string& filename) {
    if (!isDeviceReady()) initDevice();
    // A source of the previous contents must not outlive them.
    end();

    OggVorbis_File file;
    int result = ov_fopen(zt_platform::nativePath(filename).c_str(), &file);
    if (result < 0)
        return reportError("zt_AudioOggBuffer", "open", 1,
                           zt_audio_internal::vorbisOpenMessage(result));

    // The decoded length is learnt by decoding, never from the stream's own size fields. Each
    // block is decoded aside first, so that storage grows only for audio that is really there.
    clearBlocks();
    int bitstream = 0;
    char block[AUDIO_BLOCK_BYTES];
    for (size_t i = 0;; ++i) {
        const double time = ov_time_tell(&file);
        const long bytes = ov_read(&file, block, AUDIO_BLOCK_BYTES, 0, 2, 1, &bitstream);
        if (bytes <= 0) break;
        const size_t start = static_cast<size_t>(AUDIO_BLOCK_BYTES) * i;
        if (start + AUDIO_BLOCK_BYTES > maxPcmBytes) {
            clearBlocks();
            frequency = 0;
            ov_clear(&file);
            return reportError("zt_AudioOggBuffer", "open", 2, "Too Long Error");
        }
        pcm.resize(start + AUDIO_BLOCK_BYTES);
        std::memcpy(pcm.data() + start, block, static_cast<size_t>(bytes));
        blockTimes.push_back(time);
        blockSizes.push_back(static_cast<int>(bytes));
        ++blockCount;
        if (i == 0) {
            zt_audio_internal::vorbisFormat(file, format, frequency);
        }
    }
    pcm.shrink_to_fit();
    ov_clear(&file);
    prepared = false;
    return true;
}

bool zt_AudioOggBuffer::ready() {
    nextBlock = 0;
    if (!prepared) fill(true);
    return true;
}

void zt_AudioOggBuffer::loadBlock(unsigned buffer, int block) {
    alBufferData(buffer, format,
                 pcm.data() + static_cast<size_t>(AUDIO_BLOCK_BYTES) * static_cast<size_t>(block),
                 blockSizes[static_cast<size_t>(block)], frequency);
}

void zt_AudioOggBuffer::fill(bool createSource) {
    prepared = true;
    if (createSource) makeSource();
    unqueueAll(true);
    for (int n = 0; n < queueSize && nextBlock < blockCount; ++n) {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        loadBlock(buffer, nextBlock);
        alSourceQueueBuffers(source, 1, &buffer);
        ++nextBlock;
    }
    rewindStopped();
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
        if (!finished && nextBlock < blockCount) {
            loadBlock(buffer, nextBlock);
            alSourceQueueBuffers(source, 1, &buffer);
            ++nextBlock;
        } else {
            finished = true;
            if (buffer != 0) alDeleteBuffers(1, &buffer);
        }
    }
    return startUnlessPlaying(wasPlaying, finished);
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
    if (prepared) stopAndDeleteProcessed();
}

void zt_AudioOggBuffer::end() {
    stop();
    if (prepared) alDeleteSources(1, &source);
    prepared = false;
    finished = false;
    releaseID();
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
    if (!isDeviceReady()) initDevice();
    end();

    std::FILE* file = std::fopen(zt_platform::nativePath(filename).c_str(), "rb");
    if (!file) return false;
    WavHeader header;
    if (!walkWavHeader(file, header)) {
        std::fclose(file);
        return false;
    }
    bool result = readBuffer(file, header.channels, header.bits, header.dataSize, header.rate);
    std::fclose(file);
    prepared = false;
    return result;
}

bool zt_AudioWavBuffer::readBuffer(std::FILE* file, int channels, int bits, uint32_t dataSize,
                                   int rate) {
    double bytesPerSecond;
    if (channels == 2) {
        format = bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
        bytesPerSecond = (bits == 16 ? 4.0 : 2.0) * rate;
    } else {
        format = bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
        bytesPerSecond = (bits == 16 ? 2.0 : 1.0) * rate;
    }
    frequency = rate;
    clearBlocks();

    // The size field may claim more than the file holds: only what is there is read.
    long available = bytesLeft(file);
    size_t wanted = dataSize;
    size_t toRead =
        static_cast<size_t>(available) < wanted ? static_cast<size_t>(available) : wanted;
    pcm.resize(toRead);
    size_t got = toRead > 0 ? std::fread(pcm.data(), 1, toRead, file) : 0;
    if (got < wanted) {
        clearBlocks();
        frequency = 0;
        return reportError("zt_AudioWavBuffer", "ReadBuffer", 1, "Read Error");
    }

    const size_t fullBlocks = wanted / AUDIO_BLOCK_BYTES;
    for (size_t i = 0; i < fullBlocks; ++i) {
        blockTimes.push_back(static_cast<double>(AUDIO_BLOCK_BYTES) * static_cast<double>(i) /
                             bytesPerSecond);
        blockSizes.push_back(AUDIO_BLOCK_BYTES);
    }
    if (wanted % AUDIO_BLOCK_BYTES != 0) {
        blockTimes.push_back(static_cast<double>(AUDIO_BLOCK_BYTES) *
                             static_cast<double>(fullBlocks) / bytesPerSecond);
        blockSizes.push_back(static_cast<int>(wanted % AUDIO_BLOCK_BYTES));
    }
    blockCount = static_cast<int>(blockSizes.size());
    return true;
}
