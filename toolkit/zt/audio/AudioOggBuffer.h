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
    // Default ceiling of the PCM an Ogg file may decode to: about 25 minutes of 44.1 kHz stereo.
    // Vorbis codes silence in a few bytes per second, so a file's size does not bound its PCM.
    static constexpr size_t AUDIO_DEFAULT_MAX_PCM_BYTES = size_t(256) << 20;

    zt_AudioOggBuffer();
    // Stops the sound and deletes its source and buffers.
    ~zt_AudioOggBuffer() override;

    // Decodes the whole Ogg Vorbis file; reports and returns false when it cannot, or when it
    // decodes to more PCM than getMaxPcmBytes() (code 2, "Too Long Error", nothing kept).
    bool open(const std::string& filename) override;
    // Creates the source if needed and queues the first blocks from the start; always true.
    bool ready() override;
    // One poll: starts the source if it is not playing and refills its queue; false once the
    // sound has played out (unless it loops).
    bool play() override;
    // Play position in seconds; -1 when nothing is queued.
    double tell() override;
    // Restarts at the first block starting at or after `time` seconds.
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

    // The most bytes of PCM (counted in whole blocks) that opening an Ogg file may keep.
    void setMaxPcmBytes(size_t bytes) { maxPcmBytes = bytes; }
    size_t getMaxPcmBytes() const { return maxPcmBytes; }

    // Number of 4096-byte blocks the sound is cut into.
    int getBlockCount() const { return blockCount; }
    // Bytes in block i (1 ... 4096).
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
    // Drops the blocks.
    void clearBlocks();

    bool prepared = false;
    bool finished = false;
    int nextBlock = 0;
    int blockCount = 0;
    std::vector<uint8_t> pcm;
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
    // Loads block `block` into the OpenAL buffer `buffer`.
    void loadBlock(unsigned buffer, int block);
};

// A sample read from a PCM WAV file into memory, played, looped and polled like the Ogg buffer.
class zt_AudioWavBuffer : public zt_AudioOggBuffer {
public:
    zt_AudioWavBuffer() = default;
    ~zt_AudioWavBuffer() override = default;

    // Reads a PCM WAV file (8 or 16 bits, mono or stereo); false when it cannot be opened or
    // its header does not qualify; a short data chunk is reported as "Read Error".
    bool open(const std::string& filename) override;

private:
    // Reads the data chunk at the file position and cuts it into blocks.
    bool readBuffer(std::FILE* file, int channels, int bits, uint32_t dataSize, int rate);
};
