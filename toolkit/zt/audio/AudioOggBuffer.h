#pragma once
// Sounds held wholly in memory as 8- or 16-bit PCM, cut into 4096-byte blocks and played by
// keeping at most 64 blocks queued on the source, refilled on every poll. zt_AudioOggBuffer
// decodes an Ogg Vorbis file at open; zt_AudioWavBuffer reads a PCM WAV file instead. Each
// reads the other's files too, told apart by their first bytes.
//
// What a file may cost follows one principle: a limit refuses what the largest legitimate file
// of its kind would not need; a hostile file may cost as much time and memory as that largest
// legitimate file, no more. Here the PCM ceiling (getMaxPcmBytes()) is that limit; the sample
// rates are zt_AudioBase's.

#include <zt/audio/AudioBase.h>
#include <zt/math/Vector.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zt_audio_internal {
enum class SoundFormat;
}

class zt_AudioOggBuffer : public zt_AudioBase {
public:
    // Bytes of one block of PCM.
    static constexpr int AUDIO_BLOCK_BYTES = 4096;
    // Default ceiling of the PCM a file may give, Ogg or WAV: about 25 minutes of 44.1 kHz
    // stereo, a long piece of music; longer music belongs in a stream. Vorbis codes silence in
    // a few bytes per second, so a file's size does not bound its PCM.
    static constexpr size_t AUDIO_DEFAULT_MAX_PCM_BYTES = size_t(256) << 20;
    // Blocks of the ceiling that each chained Ogg link after the first counts for: setting a link
    // up for decoding (its code books) costs about as much as decoding 20 to 30 blocks, so the
    // ceiling bounds the time of an open whatever the number of links. A gap in the data passed
    // over counts for one block.
    static constexpr int AUDIO_LINK_BLOCKS = 32;

    zt_AudioOggBuffer();
    // Stops the sound and deletes its source and buffers.
    ~zt_AudioOggBuffer() override;

    // Decodes the whole Ogg Vorbis file (a regular file; the Ogg data ends at its last page, so
    // a tail that is not Ogg is ignored); a file that starts as a WAV file is read as the WAV
    // buffer reads it. Reports (class "zt_AudioOggBuffer", method "open") and returns false,
    // keeping nothing, when it cannot: code 1 with libvorbisfile's reason, 2 "Too Long Error"
    // beyond getMaxPcmBytes(), 3 "Channel Count Error" for more than two channels (they are
    // refused, not mixed down), 4 "Sample Rate Error" for a rate that would not play at its
    // speed (see AUDIO_MAX_FREQUENCY), 5 "Format Change Error" when a chained link is not Vorbis
    // of the first link's channels and rate, 6 "No Audio Error" when nothing decodes, 7 "Too
    // Many Links Error". A damaged page is passed over: what decodes on both sides of it is
    // kept, and open returns true and reports code 8 "Damaged Data Error" once. Each report
    // names the file.
    bool open(const std::string& filename) override;
    // Polled as zt_AudioBase says, from the blocks decoded at open. ready() always answers
    // true and queues from the first block. seek(), and a looping sound's restart, go to the
    // first block starting at or after the time. An opened sound without blocks has played out
    // at its first poll.
    bool ready() override;
    bool play() override;
    double tell() override;
    void seek(double time) override;
    void stop() override;
    void end() override;

    // Places the source in the world (world units); the listener then follows its model.
    void setPosition(double x, double y, double z);
    void setPosition(const zt_Vector& place) { setPosition(place.x, place.y, place.z); }
    // OpenAL reference distance of a positioned source (world units).
    void setReferenceDistance(double distance);

    // Fired plays that may sound at once by default, and at most.
    static constexpr int AUDIO_DEFAULT_VOICES = 4;
    static constexpr int AUDIO_MAX_VOICES = 32;
    // Fire and forget: plays the whole sound once more from its start, over whatever of it still
    // sounds, and needs no polls. Up to getVoiceCount() plays overlap; one more restarts the play
    // fired longest ago. A play takes the gain, pitch and place (when positioned) the sound has
    // when it is fired, and setGain() and setPitch() reach the plays still sounding. Plays stop
    // at end(), open() and destruction; play(), seek(), stop() and pause() are the sound's own
    // source's only. The first fire() after open() hands a copy of the PCM to OpenAL (as much
    // memory again; about 50 ms for 64 MiB). False when nothing is loaded or OpenAL gives no
    // source.
    bool fire();
    // How many fired plays may sound at once, 1 ... AUDIO_MAX_VOICES; fewer than before lets the
    // plays fired longest ago go. Reports (class "zt_AudioOggBuffer", method "setVoiceCount")
    // code 1 "Voice Count Error" and keeps the count otherwise.
    bool setVoiceCount(int count);
    int getVoiceCount() const { return voiceCount; }
    // Fired plays sounding at the moment.
    int getVoicesPlaying() const;

    // The most bytes of PCM (counted in whole blocks, with AUDIO_LINK_BLOCKS for each chained
    // link after the first) that opening a file may keep; a file that needs more is refused
    // before its storage is taken. Until it is set, the process-wide default.
    void setMaxPcmBytes(size_t bytes) { maxPcmBytes = bytes; }
    size_t getMaxPcmBytes() const;
    // The ceiling of every buffer that has none of its own (AUDIO_DEFAULT_MAX_PCM_BYTES until
    // set), read when a buffer opens a file.
    static void setDefaultMaxPcmBytes(size_t bytes);
    static size_t getDefaultMaxPcmBytes();

    // Number of 4096-byte blocks the sound is cut into.
    int getBlockCount() const;
    // Bytes in block i (1 ... 4096), always whole frames.
    int getBlockSize(int i) const;
    // Start time of block i in seconds.
    double getBlockTime(int i) const;
    // The PCM of block i, getBlockSize(i) bytes in getFormat() (null for no such block); it
    // stays put until the next open() or the destruction, so that further sources may play it
    // beside this one.
    const uint8_t* getBlockData(int i) const;
    // Index of the next block to be queued.
    int getNextBlock() const;
    // The source exists and its first blocks are queued.
    bool isPrepared() const;
    // Every block has been handed to OpenAL.
    bool isFinished() const;

protected:
    // Reads the file with the reader its first bytes call for and keeps its blocks. `own` is the
    // class's own format: it reads what no reader's first bytes claim and says how the class
    // reports (the WAV buffer as "zt_AudioWavBuffer", quiet about headers that do not qualify).
    bool openFile(const std::string& filename, zt_audio_internal::SoundFormat own);

    bool positioned = false;
    double referenceDistance = 1.0;
    double position[3] = {0.0, 0.0, 0.0};
    int voiceCount = AUDIO_DEFAULT_VOICES;

private:
    struct Parts;

    // Moves the source to its place, or keeps it with the listener, before a poll.
    void placeSource();

    std::unique_ptr<Parts> parts;
    std::optional<size_t> maxPcmBytes;
};

// A sample read from a PCM WAV file into memory, played, looped and polled like the Ogg buffer.
class zt_AudioWavBuffer : public zt_AudioOggBuffer {
public:
    zt_AudioWavBuffer() = default;
    ~zt_AudioWavBuffer() override = default;

    // Reads a PCM WAV file (a regular file; 8 or 16 bits, mono or stereo); a file that starts as
    // an Ogg file is decoded as the Ogg buffer decodes it. False when it cannot be opened or its
    // header does not qualify, which goes unreported but for a rate that would not play at its
    // speed (method "open", code 4 "Sample Rate Error", see AUDIO_MAX_FREQUENCY) and a file that
    // cannot be opened (method "open", code 1 "File Open Error"). Data that ends inside a frame
    // is cut to whole frames; data without a whole frame opens a sound that plays out at once,
    // silently. Reports (class "zt_AudioWavBuffer", method "ReadBuffer") code 1 "Read Error" for
    // a short data chunk and 2 "Too Long Error" for data beyond getMaxPcmBytes() (refused before
    // it is read). Each report names the file.
    bool open(const std::string& filename) override;
};
