#pragma once
// The voices of a buffer sound: sources beside its own that each play the whole sound once, so
// that plays of one sample overlap. The PCM goes to OpenAL once, in pieces that every voice
// queues; OpenAL then plays a voice to its end without being polled.

#include <functional>
#include <vector>

namespace zt_audio_internal {

// The audio device stays open while any identifier is taken (defined beside the device, in
// AudioBase.cpp).
int takeSourceId();
void giveSourceId(int id);

// Bytes of PCM in whole frames.
struct PcmSpan {
    const void* bytes = nullptr;
    int size = 0;
};

// Where a voice is heard from: relative to the listener at its place, or in the world.
struct VoicePlacement {
    bool positioned = false;
    double position[3] = {0.0, 0.0, 0.0};
    double referenceDistance = 1.0;
};

class VoicePool {
public:
    // Bytes of PCM in one OpenAL buffer of the sound.
    static constexpr int PIECE_BYTES = 64 * 4096;

    // Up to `count` voices, made when first needed.
    explicit VoicePool(int count);
    // Stops the voices and deletes their sources and the sound's buffers.
    ~VoicePool();
    VoicePool(const VoicePool&) = delete;
    VoicePool& operator=(const VoicePool&) = delete;

    // Hands the sound, `blockCount` blocks that `block` gives in order, to OpenAL; false, with
    // nothing kept, when OpenAL refuses it.
    bool load(int format, int frequency, int blockCount, const std::function<PcmSpan(int)>& block);
    bool isLoaded() const { return !buffers.empty(); }

    // Starts the whole sound on a voice that is not playing, or else on the one started longest
    // ago; false when no voice could be made or started.
    bool fire(double gain, double pitch, const VoicePlacement& placement);
    // Keeps at most `count` voices, letting the ones started longest ago go.
    void setCount(int count);
    int getCount() const { return count; }
    // Applies to every voice at once.
    void setGain(double gain);
    void setPitch(double pitch);
    // Voices playing at the moment.
    int playing() const;

private:
    struct Voice {
        unsigned source = 0;
        // Fires before this voice's latest; the one with the smallest goes first.
        unsigned long long started = 0;
    };

    bool isPlaying(const Voice& voice) const;
    // A voice to start: a quiet one, a new one while there is room, else the oldest.
    Voice* pick();
    void holdDevice();

    int count;
    std::vector<Voice> voices;
    std::vector<unsigned> buffers;
    unsigned long long fires = 0;
    // Identifier that keeps the device open while the pool holds sources or buffers; -1 for none.
    int id = -1;
};

} // namespace zt_audio_internal
