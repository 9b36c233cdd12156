#pragma once
// What the sound readers share: the problems they report, each with its code and fixed message,
// the sample rates a sound may have, and seeking in files larger than a long can count.

#include <zt/audio/AudioBase.h>

#include <climits>
#include <cstdint>
#include <cstdio>

namespace zt_audio_internal {

// A reason to refuse a sound file, as the error service gets it.
struct AudioProblem {
    int code = 0;
    const char* message = nullptr;

    explicit operator bool() const { return code != 0; }
};

// Code 1 carries libvorbisfile's own result (see vorbisOpenMessage) or "Read Error".
inline AudioProblem readProblem(const char* message) {
    return {1, message};
}
constexpr AudioProblem TOO_LONG{2, "Too Long Error"};
constexpr AudioProblem CHANNEL_COUNT{3, "Channel Count Error"};
constexpr AudioProblem SAMPLE_RATE{4, "Sample Rate Error"};
constexpr AudioProblem FORMAT_CHANGE{5, "Format Change Error"};
constexpr AudioProblem NO_AUDIO{6, "No Audio Error"};
constexpr AudioProblem TOO_MANY_LINKS{7, "Too Many Links Error"};

inline bool frequencyFits(long long rate) {
    return rate >= zt_AudioBase::AUDIO_MIN_FREQUENCY && rate <= zt_AudioBase::AUDIO_MAX_FREQUENCY;
}

// Moves to byte `offset` from the start. A long is 32 bits on some systems, so far offsets are
// reached in steps from the start.
inline bool seekFile(std::FILE* file, int64_t offset) {
    if (offset < 0) return false;
    if (offset <= LONG_MAX) return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    while (offset > 0) {
        const long step = offset > LONG_MAX ? LONG_MAX : static_cast<long>(offset);
        if (std::fseek(file, step, SEEK_CUR) != 0) return false;
        offset -= step;
    }
    return true;
}

// Moves `distance` bytes on from the current position, in steps a long can count.
inline bool skipFile(std::FILE* file, uint64_t distance) {
    while (distance > 0) {
        const long step = distance > uint64_t(LONG_MAX) ? LONG_MAX : static_cast<long>(distance);
        if (std::fseek(file, step, SEEK_CUR) != 0) return false;
        distance -= static_cast<uint64_t>(step);
    }
    return true;
}

} // namespace zt_audio_internal
