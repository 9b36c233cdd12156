#pragma once
// Music streamed from an Ogg Vorbis file: the file stays open and each poll decodes just enough
// 4096-byte blocks to keep up to 64 buffers queued on the source, so no whole file is held.

#include <zt/audio/AudioBase.h>

#include <deque>
#include <memory>
#include <string>

struct OggVorbis_File;

class zt_AudioStream : public zt_AudioBase {
public:
    // Bytes decoded into one OpenAL buffer.
    static constexpr int AUDIO_STREAM_BLOCK_BYTES = 4096;

    zt_AudioStream();
    // Stops, deletes the source and closes the file.
    ~zt_AudioStream() override;

    // Opens the Ogg Vorbis file, closing any previous one first; reports and returns false
    // when it cannot.
    bool open(const std::string& filename) override;
    // Creates the source if needed and queues the first buffers; false when no file is open.
    bool ready() override;
    // One poll: starts or resumes the source and refills the buffers it finished; false once
    // the music has played out (unless it loops) or when no file is open.
    bool play() override;
    // Play position in seconds; -1 when nothing is queued.
    double tell() override;
    // Restarts decoding at `time` seconds; the next play() starts the source.
    void seek(double time) override;
    // Stops the source and deletes its finished buffers.
    void stop() override;
    // Stops, deletes the source and closes the file.
    void end() override;

    // A file is open.
    bool isOpened() const { return opened; }
    // The source exists and its first buffers are queued.
    bool isPrepared() const { return prepared; }
    // The decoder has reached the end of the file.
    bool isFinished() const { return finished; }
    // Stream time taken just before the latest refill read, in seconds.
    double getLastRefillTime() const { return lastRefillTime; }

private:
    // Decodes and queues up to queueSize buffers, creating the source first when asked to.
    void fill(bool createSource);
    // One poll of the source; false once it has played out.
    bool step();
    // Decodes up to one block into the decode buffer; the byte count, 0 at the end of the file.
    long decode(bool retryGaps);

    std::unique_ptr<OggVorbis_File> file;
    bool opened = false;
    bool prepared = false;
    bool finished = false;
    int bitstream = 0;
    char decodeBuffer[AUDIO_STREAM_BLOCK_BYTES];
    double lastRefillTime = 0.0;
    // Stream start time of each queued buffer, oldest first.
    std::deque<double> queuedTimes;
};
