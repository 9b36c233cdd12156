#include <zt/audio/AudioStream.h>

#include "VorbisReader_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <AL/al.h>

namespace {

// A decode passes into at most this many following links: setting one up costs as much as
// decoding 20 to 30 blocks, and takes the rest of the poll's work.
constexpr int LINK_CHANGES_PER_DECODE = 1;
// Links an open may set up while it decodes the first blocks: a file of tiny links gives one
// block each, a file of links without audio (each costing its set-up) is not worth more.
constexpr int OPEN_LINKS = 2 * zt_AudioStream::AUDIO_STREAM_READY_BLOCKS;

} // namespace

zt_AudioStream::zt_AudioStream() : reader(std::make_unique<zt_audio_internal::VorbisReader>()) {}

zt_AudioStream::~zt_AudioStream() {
    end();
}

bool zt_AudioStream::open(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    if (!isDeviceReady()) initDevice();
    // The source still holds buffers of the previous file; they go with it.
    end();
    zt_audio_internal::AudioProblem problem = reader->open(zt_platform::nativePath(filename));
    if (!problem) {
        format = reader->format();
        frequency = reader->frequency();
        readyBlocks.resize(AUDIO_STREAM_READY_BLOCKS);
        clearReady();
        decoderAtEnd = false;
        // Decoded now, the first blocks cost the first play only their hand-over; a file that
        // gives none, in its first OPEN_LINKS links at most, has no audio.
        while (readyCount < AUDIO_STREAM_READY_BLOCKS && !decoderAtEnd &&
               reader->linksSetUp() <= OPEN_LINKS)
            if (decodeInto(readyBlocks[static_cast<size_t>(readyCount)])) ++readyCount;
        if (readyCount == 0) problem = zt_audio_internal::NO_AUDIO;
    }
    if (problem) {
        reader->close();
        readyBlocks.clear();
        readyBlocks.shrink_to_fit();
        return reportError("zt_AudioStream", "open", problem.code, problem.message);
    }
    opened = true;
    prepared = false;
    finished = false;
    return true;
}

bool zt_AudioStream::ready() {
    if (!opened) return false;
    beginPoll();
    if (!prepared) fill(true);
    return true;
}

void zt_AudioStream::beginPoll() {
    work = 0;
    pollSetUps = reader->linksSetUp();
}

bool zt_AudioStream::workLeft() const {
    return reader->linksSetUp() == pollSetUps && work < WORK_PER_POLL;
}

void zt_AudioStream::clearReady() {
    readyFirst = 0;
    readyCount = 0;
    readyIsNextPass = false;
}

bool zt_AudioStream::decodeInto(Block& into) {
    const double time = reader->tell();
    const long bytes = reader->read(into.bytes, AUDIO_STREAM_BLOCK_BYTES, LINK_CHANGES_PER_DECODE);
    if (bytes > 0) {
        into.size = static_cast<int>(bytes);
        into.time = time;
        return true;
    }
    // A gap in the data gives no block this time; decoding goes on after it next time.
    if (bytes == 0) decoderAtEnd = true;
    return false;
}

const zt_AudioStream::Block* zt_AudioStream::takeBlock(bool decode) {
    if (readyIsNextPass) return nullptr;
    if (readyCount > 0) {
        const Block& block = readyBlocks[static_cast<size_t>(readyFirst)];
        readyFirst = (readyFirst + 1) % AUDIO_STREAM_READY_BLOCKS;
        --readyCount;
        work += 1;
        return &block;
    }
    if (!decoderAtEnd && decode) {
        work += DECODE_WORK;
        if (decodeInto(scratch)) return &scratch;
    }
    if (decoderAtEnd) finished = true;
    return nullptr;
}

bool zt_AudioStream::queueBlock(unsigned buffer, const Block& block) {
    alBufferData(buffer, format, block.bytes, block.size, frequency);
    if (takeAlError() != AL_NO_ERROR) return false;
    alSourceQueueBuffers(source, 1, &buffer);
    queuedTimes.push_back(block.time);
    return true;
}

void zt_AudioStream::fill(bool createSource) {
    prepared = true;
    if (createSource) makeSource();
    unqueueAll(true);
    queuedTimes.clear();
    for (int n = 0; n < queueSize; ++n) {
        const Block* block = takeBlock(workLeft());
        if (!block) break;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!queueBlock(buffer, *block)) alDeleteBuffers(1, &buffer);
    }
    rewindStopped();
    takeAlError();
}

void zt_AudioStream::decodeAhead() {
    if (finished && loopMode && !readyIsNextPass) {
        // The whole pass is queued and the store is empty: the restart's blocks are decoded
        // while the queue plays out, from where the restart's seek would put the decoder.
        readyIsNextPass = true;
        readyFrom = loopStart;
        if (reader->seekTime(loopStart)) decoderAtEnd = false;
        work += SEEK_WORK;
    }
    while (readyCount < AUDIO_STREAM_READY_BLOCKS && !decoderAtEnd && workLeft()) {
        work += DECODE_WORK;
        const int slot = (readyFirst + readyCount) % AUDIO_STREAM_READY_BLOCKS;
        if (decodeInto(readyBlocks[static_cast<size_t>(slot)])) ++readyCount;
    }
}

bool zt_AudioStream::play() {
    if (!opened) return false;
    beginPoll();
    if (!prepared) fill(true);
    if (step()) return true;
    if (!(finished && loopMode)) return false;
    restartAt(loopStart);
    return step();
}

bool zt_AudioStream::step() {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    bool wasPlaying = state == AL_PLAYING;

    // Finished buffers go before the source is restarted: restarting a source that ran dry
    // would play the buffers still queued on it a second time. They are refilled whatever the
    // poll's work, so that the queue keeps pace with the music.
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint n = 0; n < processed; ++n) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (!queuedTimes.empty()) queuedTimes.pop_front();
        const Block* block = finished ? nullptr : takeBlock(true);
        if (block && queueBlock(buffer, *block))
            lastRefillTime = block->time;
        else if (buffer != 0)
            alDeleteBuffers(1, &buffer);
    }
    // A queue left short by a fill within the poll's work, or by a gap, grows back.
    while (!finished && static_cast<int>(queuedTimes.size()) < queueSize && workLeft()) {
        const Block* block = takeBlock(true);
        if (!block) break;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!queueBlock(buffer, *block)) {
            // Without a device nothing can be queued; decoding on would only waste the music.
            alDeleteBuffers(1, &buffer);
            break;
        }
        lastRefillTime = block->time;
    }
    decodeAhead();
    const bool goesOn = startUnlessPlaying(wasPlaying, finished);
    takeAlError();
    return goesOn;
}

double zt_AudioStream::tell() {
    if (!prepared || queuedTimes.empty()) return -1.0;
    ALfloat offset = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    takeAlError();
    return queuedTimes.front() + offset;
}

void zt_AudioStream::seek(double time) {
    if (opened) beginPoll();
    restartAt(time);
}

void zt_AudioStream::restartAt(double time) {
    if (!opened) return;
    bool wasPrepared = prepared;
    stop();
    // A looping stream's restart finds its blocks ready; any other seek decodes afresh.
    if (!(readyIsNextPass && readyFrom == time)) {
        clearReady();
        if (reader->seekTime(time)) decoderAtEnd = false;
        work += SEEK_WORK;
    }
    readyIsNextPass = false;
    finished = false;
    fill(!wasPrepared);
}

void zt_AudioStream::stop() {
    if (!prepared) return;
    // The start times of the buffers that went leave with them.
    for (int n = stopAndDeleteProcessed(); n > 0 && !queuedTimes.empty(); --n)
        queuedTimes.pop_front();
    takeAlError();
}

void zt_AudioStream::end() {
    if (!opened) return;
    stop();
    if (prepared) alDeleteSources(1, &source);
    prepared = false;
    finished = false;
    releaseID();
    reader->close();
    opened = false;
    decoderAtEnd = false;
    queuedTimes.clear();
    clearReady();
    readyBlocks.clear();
    readyBlocks.shrink_to_fit();
    takeAlError();
}
