#include <zt/audio/AudioStream.h>

#include "Playback_internal.h"
#include "SoundReader_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <vector>

using zt_audio_internal::AudioProblem;
using zt_audio_internal::PcmBlock;
using zt_audio_internal::SoundReader;

namespace {

// A decode passes into at most this many following links: setting one up costs as much as
// decoding 20 to 30 blocks, and takes the rest of the poll's work.
constexpr int LINK_CHANGES_PER_DECODE = 1;
// Links an open may set up while it decodes the first blocks: a file of tiny links gives one
// block each, a file of links without audio (each costing its set-up) is not worth more.
constexpr int OPEN_LINKS = 2 * zt_AudioStream::AUDIO_STREAM_READY_BLOCKS;

// Units of work in a poll: decoding a block costs DECODE_WORK, handing over a ready one 1, a
// seek (it reads and decodes around a few pages) SEEK_WORK, and setting a chained link up for
// decoding (20 to 30 blocks' worth) a whole poll's work.
constexpr int DECODE_WORK = 8;
constexpr int SEEK_WORK = 4 * DECODE_WORK;
constexpr int WORK_PER_POLL = zt_AudioStream::AUDIO_STREAM_DECODES_PER_POLL * DECODE_WORK;

// The stream's blocks: decoded from the reader as the polls' work allows, into a ring of ready
// blocks ahead of the queue, which also gets a looping stream's restart ready while its end
// plays.
class StreamFeed : public zt_audio_internal::BlockFeed {
public:
    static constexpr int BLOCK_BYTES = zt_AudioStream::AUDIO_STREAM_BLOCK_BYTES;
    static constexpr int READY_BLOCKS = zt_AudioStream::AUDIO_STREAM_READY_BLOCKS;

    // Decodes the first blocks of a reader just opened; false when they hold no audio.
    bool start(std::unique_ptr<SoundReader> opened);
    void close();

    bool next(PcmBlock& block, bool mayDecode) override;
    bool atEnd() const override;
    // A looping stream's restart finds its blocks ready; any other restart decodes afresh.
    void restart(double seconds) override;
    void beginPoll() override;
    bool workLeft() const override;
    void afterRefills(bool passQueued, const double* loopStart) override;

    // Reports, once after each open, the first damage decoding passed over, naming the file.
    void tellDamage(const char* method);

    int readyCount = 0;
    // The file open, as open() was given it, for the reports filed while it plays.
    std::string path;

private:
    struct Block {
        char bytes[BLOCK_BYTES];
        int size = 0;
        double time = 0.0;
    };

    // Decodes one block into `into`; false at the end of the file or after gaps only.
    bool decodeInto(Block& into);
    void clearReady();

    std::unique_ptr<SoundReader> reader;
    // The reader has reached the end of the file.
    bool readerAtEnd = false;
    // Ready blocks: a ring of READY_BLOCKS, oldest at readyFirst.
    std::vector<Block> readyBlocks;
    int readyFirst = 0;
    // The ready blocks begin the next pass of a looping stream at readyFrom seconds, rather than
    // continuing the pass being queued.
    bool readyIsNextPass = false;
    double readyFrom = 0.0;
    Block scratch;
    int work = 0;
    // Links the reader had set up when the poll began.
    int pollSetUps = 0;
    AudioProblem damage;
    bool damageTold = false;
};

bool StreamFeed::start(std::unique_ptr<SoundReader> opened) {
    reader = std::move(opened);
    readyBlocks.resize(READY_BLOCKS);
    clearReady();
    readerAtEnd = false;
    damage = {};
    damageTold = false;
    // Decoded now, the first blocks cost the first play only their hand-over; a file that gives
    // none, in its first OPEN_LINKS links at most, has no audio.
    while (readyCount < READY_BLOCKS && !readerAtEnd && reader->linksSetUp() <= OPEN_LINKS)
        if (decodeInto(readyBlocks[static_cast<size_t>(readyCount)])) ++readyCount;
    return readyCount > 0;
}

void StreamFeed::close() {
    reader.reset();
    readerAtEnd = false;
    clearReady();
    readyBlocks.clear();
    readyBlocks.shrink_to_fit();
}

void StreamFeed::clearReady() {
    readyFirst = 0;
    readyCount = 0;
    readyIsNextPass = false;
}

void StreamFeed::beginPoll() {
    work = 0;
    pollSetUps = reader ? reader->linksSetUp() : 0;
}

bool StreamFeed::workLeft() const {
    return reader && reader->linksSetUp() == pollSetUps && work < WORK_PER_POLL;
}

bool StreamFeed::decodeInto(Block& into) {
    const double time = reader->tell();
    const long bytes = reader->read(into.bytes, BLOCK_BYTES, LINK_CHANGES_PER_DECODE);
    if (bytes > 0) {
        into.size = static_cast<int>(bytes);
        into.time = time;
        return true;
    }
    // A gap in the data gives no block this time; decoding goes on after it next time.
    if (bytes == SoundReader::READ_GAP && !damage) damage = zt_audio_internal::DAMAGED_DATA;
    if (bytes == SoundReader::READ_CUT_SHORT && !damage) damage = zt_audio_internal::READ_ERROR;
    if (bytes == 0 || bytes == SoundReader::READ_CUT_SHORT) readerAtEnd = true;
    return false;
}

void StreamFeed::tellDamage(const char* method) {
    if (!damage || damageTold) return;
    damageTold = true;
    const zt_ReportFileScope reportFile(path);
    reportError("zt_AudioStream", method, damage.code, damage.message);
}

bool StreamFeed::next(PcmBlock& block, bool mayDecode) {
    if (readyIsNextPass || !reader) return false;
    if (readyCount > 0) {
        const Block& ready = readyBlocks[static_cast<size_t>(readyFirst)];
        readyFirst = (readyFirst + 1) % READY_BLOCKS;
        --readyCount;
        work += 1;
        block = {ready.bytes, ready.size, ready.time};
        return true;
    }
    if (readerAtEnd || !mayDecode) return false;
    work += DECODE_WORK;
    if (!decodeInto(scratch)) return false;
    block = {scratch.bytes, scratch.size, scratch.time};
    return true;
}

bool StreamFeed::atEnd() const {
    return readyIsNextPass || (readyCount == 0 && readerAtEnd);
}

void StreamFeed::restart(double seconds) {
    if (!(readyIsNextPass && readyFrom == seconds)) {
        clearReady();
        if (reader->seekTime(seconds)) readerAtEnd = false;
        work += SEEK_WORK;
    }
    readyIsNextPass = false;
}

void StreamFeed::afterRefills(bool passQueued, const double* loopStart) {
    if (passQueued && loopStart && !readyIsNextPass) {
        // The whole pass is queued and the store is empty: the restart's blocks are decoded
        // while the queue plays out, from where the restart's seek would put the decoder.
        readyIsNextPass = true;
        readyFrom = *loopStart;
        if (reader->seekTime(*loopStart)) readerAtEnd = false;
        work += SEEK_WORK;
    }
    while (readyCount < READY_BLOCKS && !readerAtEnd && workLeft()) {
        work += DECODE_WORK;
        const int slot = (readyFirst + readyCount) % READY_BLOCKS;
        if (decodeInto(readyBlocks[static_cast<size_t>(slot)])) ++readyCount;
    }
}

} // namespace

struct zt_AudioStream::Parts {
    explicit Parts(zt_AudioStream& sound)
        : playback(sound, feed, zt_audio_internal::Playback::Finish::ON_HAND_OUT) {}

    StreamFeed feed;
    zt_audio_internal::Playback playback;
};

zt_AudioStream::zt_AudioStream() : parts(std::make_unique<Parts>(*this)) {}

zt_AudioStream::~zt_AudioStream() {
    end();
}

bool zt_AudioStream::open(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    if (!isDeviceReady()) initDevice();
    // The source still holds buffers of the previous file; they go with it.
    end();
    AudioProblem problem;
    std::unique_ptr<SoundReader> reader = zt_audio_internal::openSoundReader(
        zt_platform::nativePath(filename), zt_audio_internal::SoundFormat::OGG_VORBIS, problem);
    if (reader) {
        format = reader->format();
        frequency = reader->frequency();
        if (!parts->feed.start(std::move(reader))) problem = zt_audio_internal::NO_AUDIO;
    }
    if (problem) {
        parts->feed.close();
        return reportError("zt_AudioStream", "open", problem.code, problem.message);
    }
    opened = true;
    parts->feed.path = filename;
    parts->feed.tellDamage("open");
    return true;
}

bool zt_AudioStream::ready() {
    if (!opened) return false;
    parts->playback.prepare();
    parts->feed.tellDamage("ready");
    return true;
}

bool zt_AudioStream::play() {
    if (!opened) return false;
    const bool goesOn = parts->playback.play();
    parts->feed.tellDamage("play");
    return goesOn;
}

double zt_AudioStream::tell() {
    return parts->playback.tell();
}

void zt_AudioStream::seek(double time) {
    if (!opened) return;
    parts->playback.seek(time, AUDIO_STREAM_SEEK_SECONDS);
    parts->feed.tellDamage("seek");
}

void zt_AudioStream::stop() {
    parts->playback.stop();
}

void zt_AudioStream::end() {
    if (!opened) return;
    parts->playback.end();
    parts->feed.close();
    opened = false;
}

bool zt_AudioStream::isPrepared() const {
    return parts->playback.isPrepared();
}

bool zt_AudioStream::isFinished() const {
    return parts->playback.isFinished();
}

double zt_AudioStream::getLastRefillTime() const {
    return parts->playback.getLastRefillTime();
}

int zt_AudioStream::getReadyBlocks() const {
    return parts->feed.readyCount;
}
