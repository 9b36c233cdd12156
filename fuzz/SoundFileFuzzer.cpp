// Feeds each input as a sound file to one sound class's open (chosen at build time with
// ZT_FUZZ_SOUND: zt_AudioWavBuffer, zt_AudioOggBuffer or zt_AudioStream) and, when it opens,
// prepares it, which hands the first blocks of PCM to OpenAL.

#include "FuzzSupport.h"

#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include <memory>
#include <vector>

namespace {

// One sound for the whole run keeps the audio device open between inputs.
ZT_FUZZ_SOUND& sound() {
    static ZT_FUZZ_SOUND instance;
    return instance;
}

[[maybe_unused]] void checkBlocks(const zt_AudioOggBuffer& buffer) {
    using zt_fuzz::require;
    for (int i = 0; i < buffer.getBlockCount(); ++i) {
        const int bytes = buffer.getBlockSize(i);
        require(bytes >= 1 && bytes <= zt_AudioOggBuffer::AUDIO_BLOCK_BYTES, "block size 1..4096");
        require(i == 0 || buffer.getBlockTime(i) >= buffer.getBlockTime(i - 1),
                "block times do not go back");
    }
}

[[maybe_unused]] void checkBlocks(const zt_AudioStream&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No sound card is needed, and none is wanted: OpenAL Soft's null backend plays silently.
    setenv("ALSOFT_DRIVERS", "null", 1);
    sound();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    zt_fuzz::fixOggChecksums(file);
    const std::string path = zt_fuzz::writeInput("input", file.data(), file.size());
    ZT_FUZZ_SOUND& s = sound();
    if (s.open(path)) {
        checkBlocks(s);
        s.ready();
    }
    s.end();
    return 0;
}
