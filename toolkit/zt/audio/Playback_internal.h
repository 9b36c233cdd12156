#pragma once
// The playback core that the buffers and the stream share: one OpenAL source fed from a queue
// of at most queueSize buffers, refilled on every poll from a BlockFeed, restarted at a time,
// looped and stopped. A sound class brings only its feed: the buffer hands out the blocks it
// decoded at open, the stream decodes them from its reader as the polls ask.
//
// The contract with OpenAL, kept here once:
// - A source is fed only while the game polls it: each poll refills as many buffers as OpenAL
//   finished since the last one, reusing each finished buffer's name, and starts the source when
//   it is not playing (which also resumes a paused one); unpolled, it plays out its queue.
// - Finished buffers are unqueued before the source is restarted: restarting a source that ran
//   dry would play the buffers still queued on it a second time.
// - A stopped source counts every queued buffer as processed, fresh ones included; after a fill
//   it is rewound, so that they are pending again.
// - No OpenAL error is left pending after a call: ALUT refuses to close the device while one is.

#include <zt/audio/AudioBase.h>

#include <deque>

namespace zt_audio_internal {

// One block of PCM in the sound's format, and the sound time it starts at in seconds.
struct PcmBlock {
    const void* bytes = nullptr;
    int size = 0;
    double time = 0.0;
};

// The blocks a sound plays, in play order: the pass from the latest restart on.
class BlockFeed {
public:
    virtual ~BlockFeed() = default;
    // The next block of the pass; false when there is none now. `mayDecode` is false once the
    // poll's work is spent: a feed that would have to decode then gives nothing.
    virtual bool next(PcmBlock& block, bool mayDecode) = 0;
    // Every block of the pass has been handed out.
    virtual bool atEnd() const = 0;
    // The next pass starts at `seconds`.
    virtual void restart(double seconds) = 0;
    // A poll begins: its work is counted from here.
    virtual void beginPoll() {}
    // Work is left in this poll for more than the refills of finished buffers.
    virtual bool workLeft() const { return true; }
    // After a poll's refills: time to decode ahead. `passQueued` while the whole pass has been
    // handed out; `loopStart` where a looping sound restarts, null when it does not loop.
    virtual void afterRefills(bool passQueued, const double* loopStart) {
        static_cast<void>(passQueued);
        static_cast<void>(loopStart);
    }
};

class Playback {
public:
    // When a sound counts as finished: the buffers only once a played buffer finds nothing to
    // follow it (a seek leaves them unfinished even when it queued every block), the stream as
    // soon as its feed has handed out the whole pass.
    enum class Finish { ON_REFILL, ON_HAND_OUT };

    Playback(zt_AudioBase& sound, BlockFeed& feed, Finish finish);
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // The source exists and its first blocks are queued.
    bool isPrepared() const { return prepared; }
    // The whole pass has been handed to OpenAL (see Finish).
    bool isFinished() const { return finished; }
    // Sound time of the latest block queued to refill the source.
    double getLastRefillTime() const { return lastRefillTime; }

    // Creates the source if it has none and queues the first blocks; a poll of its own.
    void prepare();
    // One poll: prepares if needed, refills, starts the source unless it plays, restarts a
    // looping sound that played out; false once the sound has played out and does not loop.
    bool play();
    // Play position in seconds; -1 when nothing is queued.
    double tell();
    // Restarts at `seconds`, queueing at least `leadSeconds` of sound whatever the poll's work
    // (up to the queue's length); the next poll starts the source. A poll of its own.
    void seek(double seconds, double leadSeconds);
    // Stops the source unless it is stopped and deletes the buffers it finished.
    void stop();
    // Stops, deletes the source and gives up its identifier.
    void end();

private:
    struct Queued {
        double time;
        int size;
    };

    void restart(double seconds, double leadSeconds);
    void fill(bool createSource, double leadSeconds);
    bool step();
    // The next block from the feed; on none, whether that finishes the sound (`refill`: asked
    // for a buffer OpenAL finished).
    bool take(PcmBlock& block, bool mayDecode, bool refill);
    // Loads a block into an OpenAL buffer and queues it; false when OpenAL refused it.
    bool queueBlock(unsigned buffer, const PcmBlock& block);
    double queuedSeconds() const;
    // Ends a poll: starts the source unless it was playing; true while the sound goes on.
    bool startUnlessPlaying(bool wasPlaying);

    zt_AudioBase& sound;
    BlockFeed& feed;
    const Finish finish;
    bool prepared = false;
    bool finished = false;
    double lastRefillTime = 0.0;
    // The buffers on the source, oldest first.
    std::deque<Queued> queued;
    long long queuedBytes = 0;
};

} // namespace zt_audio_internal
