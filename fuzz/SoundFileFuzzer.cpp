// Feeds each input as a sound file to one sound class's open (chosen at build time with
// ZT_FUZZ_SOUND: zt_AudioWavBuffer, zt_AudioOggBuffer or zt_AudioStream) and, when it opens,
// prepares it, polls it, seeks and polls again, which hands PCM to OpenAL and, for the stream,
// decodes ahead and passes into chained links.

#include "FuzzSupport.h"

#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include <memory>
#include <vector>

namespace {

// The buffers' PCM ceiling while fuzzing: 2048 blocks, about 47 s of 44.1 kHz stereo, so that
// the slowest input that opens (silence decoded up to the ceiling) stays well inside the run's
// time-out; anything slower is a finding. The default ceiling is only larger, not different.
constexpr size_t FUZZ_MAX_PCM_BYTES = size_t(8) << 20;

// One sound for the whole run keeps the audio device open between inputs.
ZT_FUZZ_SOUND& sound() {
    static ZT_FUZZ_SOUND instance;
    return instance;
}

// Bytes of one frame of the sound's OpenAL format.
int frameBytes(const zt_AudioBase& s) {
    switch (s.getFormat()) {
    case 0x1100: // AL_FORMAT_MONO8
        return 1;
    case 0x1101: // AL_FORMAT_MONO16
    case 0x1102: // AL_FORMAT_STEREO8
        return 2;
    default:
        return 4;
    }
}

void checkFormat(const zt_AudioBase& s) {
    zt_fuzz::require(s.getFrequency() >= zt_AudioBase::AUDIO_MIN_FREQUENCY &&
                         s.getFrequency() <= zt_AudioBase::AUDIO_MAX_FREQUENCY,
                     "a sound that opens has a rate that plays at its speed");
}

[[maybe_unused]] void checkBlocks(zt_AudioOggBuffer& buffer) {
    using zt_fuzz::require;
    // An empty WAV data chunk opens a sound of no length.
    if (buffer.getBlockCount() == 0) require(!buffer.play(), "a sound without blocks plays out");
    require(static_cast<size_t>(buffer.getBlockCount()) * zt_AudioOggBuffer::AUDIO_BLOCK_BYTES <=
                FUZZ_MAX_PCM_BYTES,
            "a buffer keeps no more than its ceiling");
    for (int i = 0; i < buffer.getBlockCount(); ++i) {
        const int bytes = buffer.getBlockSize(i);
        require(bytes >= 1 && bytes <= zt_AudioOggBuffer::AUDIO_BLOCK_BYTES, "block size 1..4096");
        require(bytes % frameBytes(buffer) == 0, "blocks hold whole frames");
        require(i == 0 || buffer.getBlockTime(i) >= buffer.getBlockTime(i - 1),
                "block times do not go back");
    }
}

[[maybe_unused]] void checkBlocks(zt_AudioStream& stream) {
    zt_fuzz::require(stream.getReadyBlocks() > 0, "a stream that opens has audio");
}

[[maybe_unused]] void limit(zt_AudioOggBuffer& buffer) {
    buffer.setMaxPcmBytes(FUZZ_MAX_PCM_BYTES);
}

[[maybe_unused]] void limit(zt_AudioStream&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No sound card is needed, and none is wanted: OpenAL Soft's null backend plays silently.
    setenv("ALSOFT_DRIVERS", "null", 1);
    limit(sound());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    zt_fuzz::fixOggChecksums(file);
    const std::string path = zt_fuzz::writeInput("input", file.data(), file.size());
    ZT_FUZZ_SOUND& s = sound();
    if (s.open(path)) {
        checkFormat(s);
        checkBlocks(s);
        s.setLoopMode(true);
        s.ready();
        for (int poll = 0; poll < 4; ++poll)
            s.play();
        s.seek(0.25);
        s.play();
    }
    s.end();
    return 0;
}
