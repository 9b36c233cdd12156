#pragma once
// Sounds held wholly in memory as 8- or 16-bit PCM, cut into 4096-byte blocks and played by
// keeping at most 64 blocks queued on the source, refilled on every poll. zt_AudioOggBuffer
// decodes an Ogg Vorbis file at open; zt_AudioWavBuffer reads a PCM WAV file instead.

#include <zt/audio/AudioBase.h>
#include <zt/math/Vector.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class zt_AudioOggBuffer : public zt_AudioBase {
public:
    // Bytes of one block of PCM.
    static constexpr int AUDIO_BLOCK_BYTES = 4096;
    // Default ceiling of the PCM a file may give, Ogg or WAV: about 6 minutes of 44.1 kHz
    // stereo, decoded from Ogg in about half a second on a 2.6 GHz core; longer music belongs in
    // a stream. Vorbis codes silence in a few bytes per second, so a file's size does not bound
    // its PCM.
    static constexpr size_t AUDIO_DEFAULT_MAX_PCM_BYTES = size_t(64) << 20;
    // Blocks of the ceiling that each chained Ogg link after the first counts for: setting a link
    // up for decoding (its code books) costs about as much as decoding 20 to 30 blocks, so the
    // ceiling bounds the time of an open whatever the number of links.
    static constexpr int AUDIO_LINK_BLOCKS = 32;

    zt_AudioOggBuffer();
    // Stops the sound and deletes its source and buffers.
    ~zt_AudioOggBuffer() override;

    // Decodes the whole Ogg Vorbis file (a regular file; the Ogg data ends at its last page, so
    // a tail that is not Ogg is ignored). Reports (class "zt_AudioOggBuffer", method "open") and
    // returns false, keeping nothing, when it cannot: code 1 with libvorbisfile's reason, 2 "Too
    // Long Error" beyond getMaxPcmBytes(), 3 "Channel Count Error" for more than two channels
    // (they are refused, not mixed down), 4 "Sample Rate Error" outside AUDIO_MIN_FREQUENCY ...
    // AUDIO_MAX_FREQUENCY, 5 "Format Change Error" when a chained link is not Vorbis of the first
    // link's channels and rate, 6 "No Audio Error" when nothing decodes, 7 "Too Many Links Error".
    // Each report names the file.
    bool open(const std::string& filename) override;
    // Creates the source if needed and queues the first blocks from the start; always true.
    bool ready() override;
    // One poll: starts the source if it is not playing and refills its queue; false once the
    // sound has played out (unless it loops).
    bool play() override;
    // Play position in seconds; -1 when nothing is queued.
    double tell() override;
    // Restarts at the first block starting at or after `time` seconds; a looping sound restarts
    // this way at its loop start.
    void seek(double time) override;
    // Stops the source and deletes its finished buffers.
    void stop() override;
    // Stops and deletes the source; a later play() prepares it again.
    void end() override;

    // Places the source in the world (world units); the listener then follows its model.
    void setPosition(double x, double y, double z);
    void setPosition(const zt_Vector& place) { setPosition(place.x, place.y, place.z); }
    // OpenAL reference distance of a positioned source (world units).
    void setReferenceDistance(double distance);

    // The most bytes of PCM (counted in whole blocks, with AUDIO_LINK_BLOCKS for each chained
    // link after the first) that opening a file may keep; a file that needs more is refused
    // before its storage is taken.
    void setMaxPcmBytes(size_t bytes) { maxPcmBytes = bytes; }
    size_t getMaxPcmBytes() const { return maxPcmBytes; }

    // Number of 4096-byte blocks the sound is cut into.
    int getBlockCount() const { return blockCount; }
    // Bytes in block i (1 ... 4096), always whole frames.
    int getBlockSize(int i) const { return blockSizes.at(static_cast<size_t>(i)); }
    // Start time of block i in seconds.
    double getBlockTime(int i) const { return blockTimes.at(static_cast<size_t>(i)); }
    // Index of the next block to be queued.
    int getNextBlock() const { return nextBlock; }
    // The source exists and its first blocks are queued.
    bool isPrepared() const { return prepared; }
    // Every block has been handed to OpenAL.
    bool isFinished() const { return finished; }

protected:
    // Blocks held in one piece of storage; pieces are never moved, so storage grows without
    // copies and never beyond the blocks held plus one piece.
    static constexpr int AUDIO_BLOCKS_PER_CHUNK = 64;

    // Drops the blocks.
    void clearBlocks();
    // Storage of block `block`, AUDIO_BLOCK_BYTES long; the storage up to it is made as needed.
    uint8_t* blockStorage(int block);
    // Gives the last piece of storage back beyond the blocks held.
    void trimStorage();

    bool prepared = false;
    bool finished = false;
    int nextBlock = 0;
    int blockCount = 0;
    std::vector<std::vector<uint8_t>> pcm;
    std::vector<int> blockSizes;
    std::vector<double> blockTimes;
    bool positioned = false;
    double referenceDistance = 1.0;
    double position[3] = {0.0, 0.0, 0.0};
    size_t maxPcmBytes = AUDIO_DEFAULT_MAX_PCM_BYTES;

private:
    // Queues up to queueSize blocks from nextBlock, creating the source first when asked to.
    void fill(bool createSource);
    // One poll of the source; false once it has played out.
    bool step();
    // Loads block `block` into the OpenAL buffer `buffer`; false when OpenAL refused it.
    bool loadBlock(unsigned buffer, int block);
};

// A sample read from a PCM WAV file into memory, played, looped and polled like the Ogg buffer.
class zt_AudioWavBuffer : public zt_AudioOggBuffer {
public:
    zt_AudioWavBuffer() = default;
    ~zt_AudioWavBuffer() override = default;

    // Reads a PCM WAV file (a regular file; 8 or 16 bits, mono or stereo, AUDIO_MIN_FREQUENCY ...
    // AUDIO_MAX_FREQUENCY Hz); false when it cannot be opened or its header does not qualify.
    // Data that ends inside a frame is cut to whole frames. A file that cannot be opened is
    // reported (method "open", code 1 "File Open Error"); besides, reports (method "ReadBuffer")
    // code 1 "Read Error" for a short data chunk, 2 "Too Long Error" for data beyond
    // getMaxPcmBytes() (refused before it is read) and 6 "No Audio Error" for data without a
    // whole frame. Every report has class "zt_AudioWavBuffer" and names the file.
    bool open(const std::string& filename) override;

private:
    // Reads the data chunk at the file position and cuts it into blocks.
    bool readBuffer(std::FILE* file, int channels, int bits, uint32_t dataSize, int rate);
};
