#pragma once
// The seam between sound files and playback: one small interface that every format's reader
// fills (open, format, frames, read, seek to a time), the problems readers report, each with its
// code and fixed message, and the one table that picks a reader by the file's first bytes. A new
// format is a reader class and a line in that table; the buffers and the stream play it as they
// are.

#include <zt/audio/AudioBase.h>
#include <zt/platform/Platform.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zt_audio_internal {

// A reason to refuse a sound file (or, for DAMAGED_DATA, to warn about one), as the error
// service gets it.
struct AudioProblem {
    int code = 0;
    const char* message = nullptr;

    explicit operator bool() const { return code != 0; }
    bool is(const AudioProblem& other) const;
};

// Code 1 carries libvorbisfile's own result (see vorbisOpenMessage), "Read Error" for data cut
// short, or "Header Error" for a WAV header that does not qualify.
inline AudioProblem readProblem(const char* message) {
    return {1, message};
}
constexpr AudioProblem READ_ERROR{1, "Read Error"};
constexpr AudioProblem WAV_HEADER{1, "Header Error"};
// A WAV file that could not be opened at all; the WAV buffer says nothing of it.
constexpr AudioProblem WAV_UNOPENED{1, "File Open Error"};
constexpr AudioProblem TOO_LONG{2, "Too Long Error"};
constexpr AudioProblem CHANNEL_COUNT{3, "Channel Count Error"};
constexpr AudioProblem SAMPLE_RATE{4, "Sample Rate Error"};
constexpr AudioProblem FORMAT_CHANGE{5, "Format Change Error"};
constexpr AudioProblem NO_AUDIO{6, "No Audio Error"};
constexpr AudioProblem TOO_MANY_LINKS{7, "Too Many Links Error"};
// Data that decoding had to pass over (a damaged or missing page); what lies on both sides of
// it plays.
constexpr AudioProblem DAMAGED_DATA{8, "Damaged Data Error"};

// The highest sample rate that plays at its speed now: zt_AudioBase::AUDIO_MAX_FREQUENCY, or ten
// times the open device's rate when that is lower (see AudioBase.h).
int maxFrequency();
inline bool frequencyFits(long long rate) {
    return rate >= zt_AudioBase::AUDIO_MIN_FREQUENCY && rate <= maxFrequency();
}

// One sound file, read as 8- or 16-bit PCM in play order. Readers never learn a length from a
// file's size fields alone: what they give is what the file holds.
class SoundReader {
public:
    // What read() gives besides a byte count (0 is the end of the sound):
    // a gap in the data, passed over; reading goes on after it.
    static constexpr long READ_GAP = -3;
    // read() went on into `maxLinkChanges` chained links without decoding anything.
    static constexpr long READ_LINK_LIMIT = -1000;
    // The data ends before the file's header said it would; nothing follows.
    static constexpr long READ_CUT_SHORT = -1001;

    virtual ~SoundReader() = default;

    // Takes the opened file (empty when it could not be opened) and reads its header; on
    // failure the problem to report, and nothing is kept.
    virtual AudioProblem open(zt_platform::FileHandle file) = 0;
    // OpenAL format enum of the PCM read.
    virtual int format() const = 0;
    // Sample rate in Hz.
    virtual int frequency() const = 0;
    // Bytes of one frame (all channels of one sample time).
    virtual int frameBytes() const = 0;
    // Frames the header promises; -1 when only decoding tells (a promise that is not met is
    // READ_CUT_SHORT).
    virtual long long frames() const = 0;
    // Reads at most `bytes` of PCM, whole frames, into `out`: the byte count, 0 at the end, or
    // one of the READ_ values above.
    virtual long read(char* out, int bytes, int maxLinkChanges) = 0;
    // Reading goes on from `seconds` (at or a little before it: the start of the Ogg page that
    // holds it); false, with nothing changed, when the sound has no such time.
    virtual bool seekTime(double seconds) = 0;
    // Sound time in seconds of the next frame read.
    virtual double tell() = 0;
    // Chained links set up for decoding since the open, the first included; each costs about
    // as much as decoding 20 to 30 blocks. A format without links counts its one.
    virtual int linksSetUp() const { return 1; }
};

// The format whose reader takes a file that no reader's first bytes claim, so that each class
// keeps its own answer to a file of no known kind.
enum class SoundFormat { WAV, OGG_VORBIS };

// Opens `path` (a regular file) with the reader its first bytes call for; null, with the
// problem in `problem`, when it cannot be read.
std::unique_ptr<SoundReader> openSoundReader(const std::string& path, SoundFormat otherwise,
                                             AudioProblem& problem);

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
