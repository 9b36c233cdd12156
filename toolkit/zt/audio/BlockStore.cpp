#include "BlockStore_internal.h"

#include <cstring>

namespace zt_audio_internal {

void BlockStore::clear() {
    pieces.clear();
    pieces.shrink_to_fit();
    sizes.clear();
    sizes.shrink_to_fit();
    times.clear();
    times.shrink_to_fit();
}

const uint8_t* BlockStore::data(int block) const {
    if (block < 0 || block >= count()) return nullptr;
    const size_t piece = static_cast<size_t>(block / BLOCKS_PER_PIECE);
    return pieces[piece].data() + static_cast<size_t>(BLOCK_BYTES) * (block % BLOCKS_PER_PIECE);
}

PcmBlock BlockStore::block(int index) const {
    return {data(index), size(index), time(index)};
}

uint8_t* BlockStore::storage(int block) {
    const size_t piece = static_cast<size_t>(block / BLOCKS_PER_PIECE);
    while (pieces.size() <= piece)
        pieces.emplace_back(static_cast<size_t>(BLOCK_BYTES) * BLOCKS_PER_PIECE);
    return pieces[piece].data() + static_cast<size_t>(BLOCK_BYTES) * (block % BLOCKS_PER_PIECE);
}

void BlockStore::trim() {
    if (pieces.empty()) return;
    const int inLast = count() - BLOCKS_PER_PIECE * static_cast<int>(pieces.size() - 1);
    if (inLast <= 0) return;
    pieces.back().resize(static_cast<size_t>(BLOCK_BYTES) * static_cast<size_t>(inLast));
    pieces.back().shrink_to_fit();
}

AudioProblem BlockStore::load(SoundReader& reader, size_t maxBytes, bool& damaged) {
    clear();
    damaged = false;
    const size_t maxBlocks = maxBytes / BLOCK_BYTES;
    const long long promised = reader.frames();
    if (promised > 0) {
        const unsigned long long bytes =
            static_cast<unsigned long long>(promised) * static_cast<unsigned>(reader.frameBytes());
        if ((bytes + BLOCK_BYTES - 1) / BLOCK_BYTES > maxBlocks) return TOO_LONG;
    }
    // The decoded length is learnt by decoding, never from the stream's own size fields. Each
    // block is read aside first, so that storage grows only for audio that is really there. A
    // block starts where the frames before it end.
    char block[BLOCK_BYTES];
    long long frames = 0;
    // Each gap costs at least the reading of a page; counted as a block, a file of nothing but
    // gaps is bounded like one of silence.
    size_t gaps = 0;
    AudioProblem problem;
    for (;;) {
        // One link at a time, so that links without audio are charged too.
        const long bytes = reader.read(block, BLOCK_BYTES, 1);
        if (bytes == 0) break;
        if (bytes == SoundReader::READ_CUT_SHORT) {
            problem = READ_ERROR;
            break;
        }
        if (bytes == SoundReader::READ_GAP) ++gaps;
        const size_t charged =
            sizes.size() + (bytes > 0 ? 1 : 0) + gaps +
            static_cast<size_t>(LINK_BLOCKS) * static_cast<size_t>(reader.linksSetUp() - 1);
        if (charged > maxBlocks) {
            problem = TOO_LONG;
            break;
        }
        if (bytes < 0) continue;
        std::memcpy(storage(count()), block, static_cast<size_t>(bytes));
        times.push_back(static_cast<double>(frames) / reader.frequency());
        sizes.push_back(static_cast<int>(bytes));
        frames += bytes / reader.frameBytes();
    }
    // An empty WAV data chunk is an empty sound; a file that only decoding measures and that
    // decodes to nothing has no audio.
    if (!problem && sizes.empty() && promised != 0) problem = NO_AUDIO;
    if (problem) {
        clear();
        return problem;
    }
    trim();
    damaged = gaps > 0;
    return {};
}

bool BlockCursor::next(PcmBlock& block, bool) {
    if (nextBlock >= store.count()) return false;
    block = store.block(nextBlock++);
    return true;
}

bool BlockCursor::atEnd() const {
    return loaded && nextBlock >= store.count();
}

void BlockCursor::restart(double seconds) {
    int block = 0;
    while (block < store.count() && store.time(block) < seconds - 0.00001)
        ++block;
    nextBlock = block;
}

} // namespace zt_audio_internal
