#include <zt/audio/AudioStream.h>

#include "Vorbis_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <AL/al.h>

namespace {

// A gap in the data is skipped by reading on; this many gaps in a row count as the end.
constexpr int STREAM_GAP_RETRIES = 16;

} // namespace

zt_AudioStream::zt_AudioStream() : file(std::make_unique<OggVorbis_File>()) {}

zt_AudioStream::~zt_AudioStream() {
    end();
}

bool zt_AudioStream::open(const std::string& filename) {
    if (!isDeviceReady()) initDevice();
    // The source still holds buffers of the previous file; they go with it.
    end();
    int result = ov_fopen(zt_platform::nativePath(filename).c_str(), file.get());
    if (result < 0)
        return reportError("zt_AudioStream", "open", 1,
                           zt_audio_internal::vorbisOpenMessage(result));
    opened = true;
    prepared = false;
    finished = false;
    return true;
}

bool zt_AudioStream::ready() {
    if (!opened) return false;
    if (!prepared) fill(true);
    return true;
}

long zt_AudioStream::decode(bool retryGaps) {
    long bytes = 0;
    for (int attempt = 0; attempt <= STREAM_GAP_RETRIES; ++attempt) {
        bytes = ov_read(file.get(), decodeBuffer, AUDIO_STREAM_BLOCK_BYTES, 0, 2, 1, &bitstream);
        if (bytes >= 0 || !retryGaps) break;
    }
    return bytes;
}

void zt_AudioStream::fill(bool createSource) {
    prepared = true;
    if (createSource) {
        bitstream = 0;
        makeSource();
    }
    unqueueAll(true);
    queuedTimes.clear();
    for (int n = 0; n < queueSize; ++n) {
        double startTime = ov_time_tell(file.get());
        long bytes = decode(false);
        if (bytes < 1) {
            finished = true;
            break;
        }
        if (n == 0) {
            zt_audio_internal::vorbisFormat(*file, format, frequency);
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, format, decodeBuffer, static_cast<ALsizei>(bytes), frequency);
        alSourceQueueBuffers(source, 1, &buffer);
        queuedTimes.push_back(startTime);
    }
    rewindStopped();
}

bool zt_AudioStream::play() {
    if (!opened) return false;
    if (!prepared && !ready()) return false;
    if (step()) return true;
    if (!(finished && loopMode)) return false;
    seek(loopStart);
    return step();
}

bool zt_AudioStream::step() {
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
        if (!queuedTimes.empty()) queuedTimes.pop_front();
        long bytes = 0;
        if (!finished) {
            lastRefillTime = ov_time_tell(file.get());
            bytes = decode(true);
        }
        if (bytes > 0) {
            alBufferData(buffer, format, decodeBuffer, static_cast<ALsizei>(bytes), frequency);
            alSourceQueueBuffers(source, 1, &buffer);
            queuedTimes.push_back(lastRefillTime);
        } else {
            finished = true;
            if (buffer != 0) alDeleteBuffers(1, &buffer);
        }
    }
    return startUnlessPlaying(wasPlaying, finished);
}

double zt_AudioStream::tell() {
    if (!prepared || queuedTimes.empty()) return -1.0;
    ALfloat offset = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    return queuedTimes.front() + offset;
}

void zt_AudioStream::seek(double time) {
    if (!opened) return;
    bool wasPrepared = prepared;
    stop();
    ov_time_seek_page_lap(file.get(), time);
    finished = false;
    fill(!wasPrepared);
}

void zt_AudioStream::stop() {
    if (!prepared) return;
    // The start times of the buffers that went leave with them.
    for (int n = stopAndDeleteProcessed(); n > 0 && !queuedTimes.empty(); --n)
        queuedTimes.pop_front();
}

void zt_AudioStream::end() {
    if (!opened) return;
    stop();
    if (prepared) alDeleteSources(1, &source);
    prepared = false;
    finished = false;
    releaseID();
    ov_clear(file.get());
    opened = false;
}
