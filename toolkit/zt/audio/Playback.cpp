#include "Playback_internal.h"

#include <AL/al.h>

namespace zt_audio_internal {

namespace {

int frameBytesOf(int format) {
    switch (format) {
    case AL_FORMAT_MONO8:
        return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        return 2;
    default:
        return 4;
    }
}

} // namespace

Playback::Playback(zt_AudioBase& owner, BlockFeed& blocks, Finish rule)
    : sound(owner), feed(blocks), finish(rule) {}

void Playback::prepare() {
    feed.beginPoll();
    if (!prepared) fill(true, 0.0);
}

bool Playback::play() {
    feed.beginPoll();
    if (!prepared) fill(true, 0.0);
    if (step()) return true;
    if (!(finished && sound.loopMode)) return false;
    // The restart shares the poll's work: a feed that decoded it ahead hands it out ready.
    restart(sound.loopStart, 0.0);
    return step();
}

void Playback::seek(double seconds, double leadSeconds) {
    feed.beginPoll();
    restart(seconds, leadSeconds);
}

void Playback::restart(double seconds, double leadSeconds) {
    const bool wasPrepared = prepared;
    stop();
    feed.restart(seconds);
    finished = false;
    fill(!wasPrepared, leadSeconds);
}

bool Playback::take(PcmBlock& block, bool mayDecode, bool refill) {
    if (feed.next(block, mayDecode)) return true;
    if (feed.atEnd() && (refill || finish == Finish::ON_HAND_OUT)) finished = true;
    return false;
}

bool Playback::queueBlock(unsigned buffer, const PcmBlock& block) {
    alBufferData(buffer, sound.format, block.bytes, block.size, sound.frequency);
    if (zt_AudioBase::takeAlError() != AL_NO_ERROR) return false;
    alSourceQueueBuffers(sound.source, 1, &buffer);
    queued.push_back({block.time, block.size});
    queuedBytes += block.size;
    return true;
}

double Playback::queuedSeconds() const {
    const double bytesPerSecond =
        static_cast<double>(frameBytesOf(sound.format)) * static_cast<double>(sound.frequency);
    return bytesPerSecond > 0.0 ? static_cast<double>(queuedBytes) / bytesPerSecond : 0.0;
}

void Playback::fill(bool createSource, double leadSeconds) {
    prepared = true;
    if (createSource) sound.makeSource();
    sound.unqueueAll(true);
    queued.clear();
    queuedBytes = 0;
    for (int n = 0; n < sound.queueSize; ++n) {
        PcmBlock block;
        if (!take(block, feed.workLeft() || queuedSeconds() < leadSeconds, false)) break;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!queueBlock(buffer, block)) alDeleteBuffers(1, &buffer);
    }
    ALint state = 0;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) alSourceRewind(sound.source);
    zt_AudioBase::takeAlError();
}

bool Playback::step() {
    ALint state = 0;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    const bool wasPlaying = state == AL_PLAYING;

    // Refilled whatever the poll's work, so that the queue keeps pace with the sound.
    ALint processed = 0;
    alGetSourcei(sound.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint n = 0; n < processed; ++n) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(sound.source, 1, &buffer);
        if (!queued.empty()) {
            queuedBytes -= queued.front().size;
            queued.pop_front();
        }
        PcmBlock block;
        if (!finished && take(block, true, true) && queueBlock(buffer, block))
            lastRefillTime = block.time;
        else if (buffer != 0)
            alDeleteBuffers(1, &buffer);
    }
    // A queue left short by a fill within the poll's work, or by a gap, grows back.
    while (!finished && static_cast<int>(queued.size()) < sound.queueSize && feed.workLeft()) {
        PcmBlock block;
        if (!take(block, true, false)) break;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!queueBlock(buffer, block)) {
            // Without a device nothing can be queued; taking more would only waste the sound.
            alDeleteBuffers(1, &buffer);
            break;
        }
        lastRefillTime = block.time;
    }
    // Nothing queued and nothing left (an empty sound, or a seek past its end): played out.
    if (queued.empty() && feed.atEnd()) finished = true;
    feed.afterRefills(finished, sound.loopMode ? &sound.loopStart : nullptr);
    const bool goesOn = startUnlessPlaying(wasPlaying);
    zt_AudioBase::takeAlError();
    return goesOn;
}

bool Playback::startUnlessPlaying(bool wasPlaying) {
    if (!wasPlaying) {
        alSourcePlay(sound.source);
        zt_AudioBase::sleep(0.001);
    }
    if (wasPlaying || !finished) return true;
    // Not playing with everything handed over: played out only if nothing is left to play. A
    // source that was never started or was paused still holds its last buffers.
    ALint left = 0;
    alGetSourcei(sound.source, AL_BUFFERS_QUEUED, &left);
    return left > 0;
}

double Playback::tell() {
    if (!prepared || queued.empty()) return -1.0;
    ALfloat offset = 0.0f;
    alGetSourcef(sound.source, AL_SEC_OFFSET, &offset);
    zt_AudioBase::takeAlError();
    return queued.front().time + offset;
}

void Playback::stop() {
    if (!prepared) return;
    ALint state = 0;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) alSourceStop(sound.source);
    ALint processed = 0;
    alGetSourcei(sound.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint n = 0; n < processed; ++n) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(sound.source, 1, &buffer);
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        if (!queued.empty()) {
            queuedBytes -= queued.front().size;
            queued.pop_front();
        }
    }
    zt_AudioBase::takeAlError();
}

void Playback::end() {
    stop();
    if (prepared) alDeleteSources(1, &sound.source);
    prepared = false;
    finished = false;
    queued.clear();
    queuedBytes = 0;
    sound.releaseID();
    zt_AudioBase::takeAlError();
}

} // namespace zt_audio_internal
