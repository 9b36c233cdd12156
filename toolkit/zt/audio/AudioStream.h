#pragma once
// Music streamed from an Ogg Vorbis file: the file stays open and polls keep up to 64 buffers of
// 4096 bytes queued on the source, so no whole file is held. Blocks are decoded a few per poll
// into a store of ready blocks beside the queue, so that starting, refilling and restarting a
// loop mostly hand over ready blocks: no poll pays for decoding a whole queue.

#include <zt/audio/AudioBase.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zt_audio_internal {
class VorbisReader;
}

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

    zt_AudioStream();
    // Stops, deletes the source and closes the file.
    ~zt_AudioStream() override;

    // Opens the Ogg Vorbis file (a regular file; the Ogg data ends at its last page, so a tail
    // that is not Ogg is ignored), closing any previous one first, and decodes its first blocks.
    // Reports (class "zt_AudioStream", method "open") and returns false when it cannot: code 1
    // with libvorbisfile's reason, 3 "Channel Count Error" for more than two channels (refused,
    // not mixed down), 4 "Sample Rate Error" outside AUDIO_MIN_FREQUENCY ...
    // AUDIO_MAX_FREQUENCY, 5 "Format Change Error" when a chained link is not Vorbis of the first
    // link's channels and rate, 6 "No Audio Error" when nothing decodes, 7 "Too Many Links Error".
    // Each report names the file.
    bool open(const std::string& filename) override;
    // Creates the source if needed and queues the first buffers; false when no file is open.
    bool ready() override;
    // One poll: starts or resumes the source, refills the buffers it finished, tops the queue up
    // and decodes ahead; false once the music has played out (unless it loops) or when no file
    // is open. A looping stream restarts at the start of the Ogg page holding the loop start,
    // which may lie a little before it (a page holds up to about a second of music).
    bool play() override;
    // Play position in seconds; -1 when nothing is queued.
    double tell() override;
    // Restarts decoding at the start of the Ogg page holding `time` seconds; the next play()
    // starts the source.
    void seek(double time) override;
    // Stops the source and deletes its finished buffers.
    void stop() override;
    // Stops, deletes the source and closes the file.
    void end() override;

    // A file is open.
    bool isOpened() const { return opened; }
    // The source exists and its first buffers are queued.
    bool isPrepared() const { return prepared; }
    // Everything up to the end of the file has been queued.
    bool isFinished() const { return finished; }
    // Stream time, in seconds, of the latest block queued to refill the source.
    double getLastRefillTime() const { return lastRefillTime; }
    // Blocks decoded and waiting to be queued.
    int getReadyBlocks() const { return readyCount; }

private:
    struct Block {
        char bytes[AUDIO_STREAM_BLOCK_BYTES];
        int size = 0;
        double time = 0.0;
    };

    // Queues up to queueSize buffers, creating the source first when asked to.
    void fill(bool createSource);
    // One poll of the source; false once it has played out.
    bool step();
    // seek() within a poll.
    void restartAt(double time);
    // The next block of the pass being queued: a ready one, else one decoded now when `decode`
    // allows it; null when there is none (and `finished` is set at the end of the pass).
    const Block* takeBlock(bool decode);
    // Decodes one block into `into`; false at the end of the file or after gaps only.
    bool decodeInto(Block& into);
    // Decodes ahead into the store while the poll's work allows, first getting the restart of a
    // looping stream ready once its pass has been queued.
    void decodeAhead();
    // Loads a block into an OpenAL buffer and queues it; false when OpenAL refused it.
    bool queueBlock(unsigned buffer, const Block& block);
    void clearReady();
    // Starts counting a poll's work.
    void beginPoll();
    bool workLeft() const;

    // Units of work in a poll: decoding a block costs DECODE_WORK, handing over a ready one 1, a
    // seek (it reads and decodes around a few pages) SEEK_WORK, and setting a chained link up
    // for decoding (20 to 30 blocks' worth) a whole poll's work.
    static constexpr int DECODE_WORK = 8;
    static constexpr int SEEK_WORK = 4 * DECODE_WORK;
    static constexpr int WORK_PER_POLL = AUDIO_STREAM_DECODES_PER_POLL * DECODE_WORK;

    std::unique_ptr<zt_audio_internal::VorbisReader> reader;
    bool opened = false;
    bool prepared = false;
    bool finished = false;
    // The decoder has reached the end of the file.
    bool decoderAtEnd = false;
    double lastRefillTime = 0.0;
    // Stream start time of each queued buffer, oldest first.
    std::deque<double> queuedTimes;

    // Ready blocks: a ring of AUDIO_STREAM_READY_BLOCKS, oldest at readyFirst.
    std::vector<Block> readyBlocks;
    int readyFirst = 0;
    int readyCount = 0;
    // The ready blocks begin the next pass of a looping stream at readyFrom seconds, rather than
    // continuing the pass being queued.
    bool readyIsNextPass = false;
    double readyFrom = 0.0;
    Block scratch;
    int work = 0;
    // Links the reader had set up when the poll began.
    int pollSetUps = 0;
};
