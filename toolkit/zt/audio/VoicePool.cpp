/*
 * Plays one sound on several OpenAL sources at once. load() copies the PCM into buffers a single
 * time, and pick() queues that same list of buffers on every source it makes. fire() takes a
 * source from pick(), rewinds it, sets its gain, pitch and place, and starts it; until a load
 * succeeds it does nothing. Each fire stamps its voice from a growing counter, and both stealing a
 * voice and shrinking the pool go by those stamps.
 */
#include "VoicePool_internal.h"

#include <zt/audio/AudioBase.h>

#include <AL/al.h>

#include <algorithm>
#include <cstdint>

namespace zt_audio_internal {

VoicePool::VoicePool(int count) : count(count) {}

VoicePool::~VoicePool() {
    for (const Voice& voice : voices) {
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
    }
    // A buffer goes only once no source holds it.
    if (!buffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        alGetError();
    }
    // Given up last, because the device may close with the last identifier and the deletions above
    // need it open.
    if (id != -1) giveSourceId(id);
}

void VoicePool::holdDevice() {
    if (id == -1) id = takeSourceId();
}

bool VoicePool::load(int format, int frequency, int blockCount,
                     const std::function<PcmSpan(int)>& block) {
    // A loaded pool keeps its first sound and answers true; an empty pool given no blocks answers
    // false without opening the device.
    if (isLoaded() || blockCount <= 0) return isLoaded();
    if (!zt_AudioBase::isDeviceReady() && !zt_AudioBase::initDevice()) return false;
    holdDevice();
    // Drops an older error, so that the checks below see only this load's own.
    alGetError();
    // Blocks are gathered into larger buffers: a long sample then needs few buffer names, and
    // queueing it on a voice stays cheap.
    std::vector<uint8_t> piece;
    piece.reserve(PIECE_BYTES);
    bool refused = false;
    auto flush = [&] {
        if (piece.empty()) return;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            refused = true;
            return;
        }
        // Listed before it is filled, so that a refusal of the data still leaves the name where
        // the clean-up finds it.
        buffers.push_back(buffer);
        alBufferData(buffer, format, piece.data(), static_cast<ALsizei>(piece.size()), frequency);
        if (alGetError() != AL_NO_ERROR) refused = true;
        piece.clear();
    };
    for (int i = 0; i < blockCount && !refused; ++i) {
        const PcmSpan span = block(i);
        if (span.size <= 0) continue;
        // Blocks are never split between buffers. With 4096-byte blocks, 64 fill a piece exactly
        // (262144 bytes) and the 65th flushes it first.
        if (piece.size() + static_cast<size_t>(span.size) > PIECE_BYTES) flush();
        const uint8_t* bytes = static_cast<const uint8_t*>(span.bytes);
        piece.insert(piece.end(), bytes, bytes + span.size);
    }
    if (!refused) flush();
    // All or nothing: one refused piece deletes those already made, since a partial list would
    // play as a sound with its end missing.
    if (refused) {
        if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        buffers.clear();
        alGetError();
        giveSourceId(id);
        id = -1;
    }
    return isLoaded();
}

bool VoicePool::isPlaying(const Voice& voice) const {
    // Stays 0 if the query fails, so such a voice counts as not playing.
    ALint state = 0;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// The pointer leads into the vector, so it holds only until voices are next added, sorted or
// removed. Null means there is no voice and none could be made.
VoicePool::Voice* VoicePool::pick() {
    Voice* oldest = nullptr;
    for (Voice& voice : voices) {
        if (!isPlaying(voice)) return &voice;
        if (!oldest || voice.started < oldest->started) oldest = &voice;
    }
    if (static_cast<int>(voices.size()) >= count) return oldest;
    ALuint source = 0;
    alGenSources(1, &source);
    // OpenAL may run out of sources before the pool reaches its count; the oldest voice is then
    // cut off and reused.
    if (alGetError() != AL_NO_ERROR) return oldest;
    alSourceQueueBuffers(source, static_cast<ALsizei>(buffers.size()), buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        alGetError();
        return oldest;
    }
    voices.push_back(Voice{source, 0});
    return &voices.back();
}

bool VoicePool::fire(double gain, double pitch, const VoicePlacement& placement) {
    if (!isLoaded()) return false;
    alGetError();
    Voice* voice = pick();
    if (!voice) return false;
    const ALuint source = voice->source;
    // Rewound, a source plays its queue from the start again.
    alSourceRewind(source);
    alSourcef(source, AL_GAIN, static_cast<ALfloat>(gain));
    alSourcef(source, AL_PITCH, static_cast<ALfloat>(pitch));
    if (placement.positioned) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, static_cast<ALfloat>(placement.position[0]),
                   static_cast<ALfloat>(placement.position[1]),
                   static_cast<ALfloat>(placement.position[2]));
        alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<ALfloat>(placement.referenceDistance));
    } else {
        // Set in both branches because a reused voice keeps its last placement. Relative at zero
        // puts it at the listener.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    alSourcePlay(source);
    // The first fire stamps 1, so of voices stamped 5, 3 and 4 the one with 3 is taken first.
    voice->started = ++fires;
    return alGetError() == AL_NO_ERROR;
}

// Raising the count makes no source yet. Lowering it goes by age alone: with stamps 7, 9 and 8 and
// a count of 2, voice 7 goes even if it is the only one playing.
void VoicePool::setCount(int value) {
    count = value;
    if (static_cast<int>(voices.size()) <= count) return;
    std::sort(voices.begin(), voices.end(),
              [](const Voice& a, const Voice& b) { return a.started > b.started; });
    for (size_t i = static_cast<size_t>(count); i < voices.size(); ++i) {
        alSourceStop(voices[i].source);
        alDeleteSources(1, &voices[i].source);
    }
    // A Voice does not delete its source when destroyed, so the loop above has to come first.
    voices.resize(static_cast<size_t>(count));
    alGetError();
}

// Reaches only voices that exist now; the next fire sets its own gain. With no voices, OpenAL is
// not called at all.
void VoicePool::setGain(double gain) {
    if (voices.empty()) return;
    for (const Voice& voice : voices)
        alSourcef(voice.source, AL_GAIN, static_cast<ALfloat>(gain));
    alGetError();
}

void VoicePool::setPitch(double pitch) {
    if (voices.empty()) return;
    for (const Voice& voice : voices)
        alSourcef(voice.source, AL_PITCH, static_cast<ALfloat>(pitch));
    alGetError();
}

int VoicePool::playing() const {
    int sounding = 0;
    for (const Voice& voice : voices)
        if (isPlaying(voice)) ++sounding;
    return sounding;
}

} // namespace zt_audio_internal
