#pragma once
// A whole sound decoded into blocks of PCM, as the buffers hold it, and the feed that hands
// those blocks to the playback core from a block on. The blocks stay where they are until the
// next load, so any number of feeds may play one store.

#include "Playback_internal.h"
#include "SoundReader_internal.h"
#include <zt/audio/AudioOggBuffer.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zt_audio_internal {

class BlockStore {
public:
    static constexpr int BLOCK_BYTES = zt_AudioOggBuffer::AUDIO_BLOCK_BYTES;
    static constexpr int LINK_BLOCKS = zt_AudioOggBuffer::AUDIO_LINK_BLOCKS;

    // Decodes everything the reader gives, keeping at most `maxBytes` of PCM counted in whole
    // blocks (with LINK_BLOCKS for each chained link after the first and one for each gap
    // passed over); a reader whose header promises more is refused before anything is read.
    // On failure the problem, and nothing is kept. `damaged` tells whether a gap was passed
    // over.
    AudioProblem load(SoundReader& reader, size_t maxBytes, bool& damaged);
    void clear();

    int count() const { return static_cast<int>(sizes.size()); }
    int size(int block) const { return sizes.at(static_cast<size_t>(block)); }
    double time(int block) const { return times.at(static_cast<size_t>(block)); }
    const uint8_t* data(int block) const;
    PcmBlock block(int index) const;

private:
    // Blocks held in one piece of storage; pieces are never moved, so storage grows without
    // copies and never beyond the blocks held plus one piece.
    static constexpr int BLOCKS_PER_PIECE = 64;

    uint8_t* storage(int block);
    // Gives the last piece of storage back beyond the blocks held.
    void trim();

    std::vector<std::vector<uint8_t>> pieces;
    std::vector<int> sizes;
    std::vector<double> times;
};

// Hands a store's blocks out from `nextBlock` on.
class BlockCursor : public BlockFeed {
public:
    explicit BlockCursor(const BlockStore& blocks) : store(blocks) {}

    bool next(PcmBlock& block, bool mayDecode) override;
    bool atEnd() const override;
    // The first block starting at or after `seconds` (less a hundredth of a millisecond, so that
    // a time computed for a block's start finds it).
    void restart(double seconds) override;

    int nextBlock = 0;
    // A store that was never loaded has no pass to finish: its sound answers play() with true,
    // silently, as it always has.
    bool loaded = false;

private:
    const BlockStore& store;
};

} // namespace zt_audio_internal
