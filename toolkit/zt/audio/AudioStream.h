#pragma once
// Music streamed from an Ogg Vorbis or PCM WAV file: the file stays open and polls keep up to 64
// buffers of 4096 bytes queued on the source, so no whole file is held. Blocks are decoded a few
// per poll into a store of ready blocks beside the queue, so that starting, refilling and
// restarting a loop mostly hand over ready blocks: no poll pays for decoding a whole queue.
//
// What a file may cost follows one principle: a limit refuses what the largest legitimate file
// of its kind would not need; a hostile file may cost as much time and memory as that largest
// legitimate file, no more. A stream holds the same few blocks for any file, so its limits are
// those of its readers: the sample rates (zt_AudioBase) and the chained links.
#include <zt/audio/AudioBase.h>

#include <memory>
#include <string>

class zt_AudioStream : public zt_AudioBase {
public:
    // Bytes decoded into one OpenAL buffer.
    static constexpr int AUDIO_STREAM_BLOCK_BYTES = 4096;
    // Blocks kept decoded ahead of the queue: a whole queue, so that the first play and a loop
    // restart queue as much as a fresh fill would.
    static constexpr int AUDIO_STREAM_READY_BLOCKS = 64;
    // Blocks one poll decodes beyond refilling the buffers OpenAL finished (about 30 us each for
    // 44.1 kHz stereo on a 2.6 GHz core); handing over a ready block counts as an eighth of one.
    static constexpr int AUDIO_STREAM_DECODES_PER_POLL = 4;
    // Music that seek() queues at once, whatever the poll's work (as far as the queue holds it:
    // 1.49 s of 44.1 kHz stereo): twice the longest stall of a game's frame loop, 250 ms, that
    // must not run the music dry. The following polls top the queue up to its length.
    static constexpr double AUDIO_STREAM_SEEK_SECONDS = 0.5;

    zt_AudioStream();
    // Stops, deletes the source and closes the file.
    ~zt_AudioStream() override;

    // Opens the Ogg Vorbis file, or the PCM WAV file when its first bytes say so (a regular
    // file; the Ogg data ends at its last page, so a tail that is not Ogg is ignored), closing
    // any previous one first, and decodes its first blocks. Reports (class "zt_AudioStream",
    // method "open") and returns false when it cannot: code 1 with libvorbisfile's reason ("Header
    // Error" for a WAV header that does not qualify), 3 "Channel Count Error" for more than two
    // channels (refused, not mixed down), 4 "Sample Rate Error" for a rate that would not play at
    // its speed (see AUDIO_MAX_FREQUENCY), 5 "Format Change Error" when a chained link is not
    // Vorbis of the first link's channels and rate, 6 "No Audio Error" when nothing decodes, 7
    // "Too Many Links Error". Each report names the file, those of damage found later while
    // playing too.
    bool open(const std::string& filename) override;
    // Polled as zt_AudioBase says, decoding as the polls go: each poll also tops the queue up
    // and decodes ahead, and ready(), play() and seek() do nothing (false) with no file open.
    // seek(), and a looping stream's restart, go to the start of the Ogg page holding the time,
    // which may lie a little before it (a page holds up to about a second of music), or to the
    // time itself in a WAV file; seek() queues AUDIO_STREAM_SEEK_SECONDS of music at once.
    // Decoding passes over a damaged Ogg page, and the music on both sides of it plays; WAV
    // data cut short ends the music. The first such damage met after an open is reported once
    // (method of the call that met it, "open" included) with code 8 "Damaged Data Error", or 1
    // "Read Error" for the cut. end() also closes the file.
    bool ready() override;
    bool play() override;
    void seek(double time) override;
    double tell() override;
    void stop() override;
    void end() override;

    // A file is open.
    bool isOpened() const { return opened; }
    // The source exists and its first buffers are queued.
    bool isPrepared() const;
    // Everything up to the end of the file has been queued.
    bool isFinished() const;
    // Stream time, in seconds, of the latest block queued to refill the source.
    double getLastRefillTime() const;
    // Blocks decoded and waiting to be queued.
    int getReadyBlocks() const;

private:
    struct Parts;

    std::unique_ptr<Parts> parts;
    bool opened = false;
};
