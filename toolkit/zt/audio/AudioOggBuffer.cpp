/*
 * Plays a sound whose PCM is decoded in full at open and held as blocks, through one polled source
 * of its own and a pool of overlapping fired plays. Opening first ends all playback, then fills
 * the block store from a reader, and on success marks the cursor loaded. Polls pull blocks through
 * that cursor, which `ready()` rewinds and `seek()` moves. `fire()` leaves the cursor alone and
 * hands the same blocks to the voice pool. The Ogg and WAV classes share all of this and differ
 * only in the format passed to `openFile()`.
 */
#include <zt/audio/AudioOggBuffer.h>

#include "BlockStore_internal.h"
#include "Playback_internal.h"
#include "SoundReader_internal.h"
#include "VoicePool_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <AL/al.h>

using zt_audio_internal::AudioProblem;
using zt_audio_internal::SoundFormat;

namespace {

// Shared by all buffers without a ceiling of their own. It is looked up during each open, so a
// change leaves sounds already loaded as they are.
size_t defaultMaxPcmBytes = zt_AudioOggBuffer::AUDIO_DEFAULT_MAX_PCM_BYTES;

// How each buffer class tells its problems.
struct Reporting {
    const char* className;
    // Problems of the data (those of the header go with method "open").
    const char* dataMethod;
    // A WAV header that does not qualify has always gone unreported.
    bool quietHeaders;
};

Reporting reportingOf(SoundFormat own) {
    if (own == SoundFormat::WAV) return {"zt_AudioWavBuffer", "ReadBuffer", true};
    return {"zt_AudioOggBuffer", "open", false};
}

// A WAV header that does not qualify goes unreported; a file that cannot be opened is
// reported, as every reader of the toolkit reports it.
bool isQuietHeaderProblem(const AudioProblem& problem) {
    return problem.is(zt_audio_internal::WAV_HEADER) ||
           problem.is(zt_audio_internal::CHANNEL_COUNT);
}

} // namespace

// The order of the members matters: the cursor refers to the store and the playback to the cursor,
// so each is built after what it uses and destroyed before it.
struct zt_AudioOggBuffer::Parts {
    explicit Parts(zt_AudioOggBuffer& sound)
        : playback(sound, cursor, zt_audio_internal::Playback::Finish::ON_REFILL) {}

    zt_audio_internal::BlockStore store;
    zt_audio_internal::BlockCursor cursor{store};
    zt_audio_internal::Playback playback;
};

zt_AudioOggBuffer::zt_AudioOggBuffer() : parts(std::make_unique<Parts>(*this)) {}

zt_AudioOggBuffer::~zt_AudioOggBuffer() {
    end();
}

bool zt_AudioOggBuffer::open(const std::string& filename) {
    return openFile(filename, SoundFormat::OGG_VORBIS);
}

bool zt_AudioWavBuffer::open(const std::string& filename) {
    return openFile(filename, SoundFormat::WAV);
}

bool zt_AudioOggBuffer::openFile(const std::string& filename, SoundFormat own) {
    const zt_ReportFileScope reportFile(filename);
    if (!isDeviceReady()) initDevice();
    // A source of the previous contents must not outlive them, nor the contents a failed open.
    end();
    parts->store.clear();
    parts->cursor.nextBlock = 0;
    // Until this turns true again the cursor never says it is at its end, so a buffer that failed
    // to open is not taken for an empty sound that has played out.
    parts->cursor.loaded = false;
    frequency = 0;

    const Reporting reporting = reportingOf(own);
    AudioProblem problem;
    // The reader lives only for this call; once the blocks are in the store, playing needs no
    // file.
    const std::unique_ptr<zt_audio_internal::SoundReader> reader =
        zt_audio_internal::openSoundReader(zt_platform::nativePath(filename), own, problem);
    if (!reader) {
        if (reporting.quietHeaders && isQuietHeaderProblem(problem)) return false;
        return reportError(reporting.className, "open", problem.code, problem.message);
    }
    bool damaged = false;
    // A load that fails empties the store itself, and `frequency` is still 0 then, so the early
    // return leaves no half-read sound behind.
    problem = parts->store.load(*reader, getMaxPcmBytes(), damaged);
    if (problem)
        return reportError(reporting.className, reporting.dataMethod, problem.code,
                           problem.message);
    format = reader->format();
    frequency = reader->frequency();
    parts->cursor.loaded = true;
    // Damage does not fail the open: the report is filed, its result is dropped and the sound
    // stays loaded.
    if (damaged)
        reportError(reporting.className, reporting.dataMethod, zt_audio_internal::DAMAGED_DATA.code,
                    zt_audio_internal::DAMAGED_DATA.message);
    return true;
}

size_t zt_AudioOggBuffer::getMaxPcmBytes() const {
    // A ceiling of 0 set on the buffer counts as set and does not fall back to the default. The
    // store rounds down to whole blocks: 10000 bytes allow 10000 / 4096 = 2 blocks.
    return maxPcmBytes ? *maxPcmBytes : defaultMaxPcmBytes;
}

void zt_AudioOggBuffer::setDefaultMaxPcmBytes(size_t bytes) {
    defaultMaxPcmBytes = bytes;
}

size_t zt_AudioOggBuffer::getDefaultMaxPcmBytes() {
    return defaultMaxPcmBytes;
}

bool zt_AudioOggBuffer::ready() {
    parts->cursor.nextBlock = 0;
    parts->playback.prepare();
    return true;
}

bool zt_AudioOggBuffer::play() {
    // Preparing comes first because `placeSource()` needs the source to exist.
    if (!parts->playback.isPrepared()) ready();
    placeSource();
    return parts->playback.play();
}

void zt_AudioOggBuffer::placeSource() {
    if (!positioned) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        return;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, static_cast<ALfloat>(position[0]),
               static_cast<ALfloat>(position[1]), static_cast<ALfloat>(position[2]));
    alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<ALfloat>(referenceDistance));
    updateListener();
}

double zt_AudioOggBuffer::tell() {
    return parts->playback.tell();
}

void zt_AudioOggBuffer::seek(double time) {
    // The cursor goes to the first block not before the time. With 16-bit stereo at 44.1 kHz a
    // full block lasts 1024 frames, about 0.023 s, so 0.03 leads to block 2 at about 0.046 s.
    parts->playback.seek(time, 0.0);
}

void zt_AudioOggBuffer::stop() {
    parts->playback.stop();
}

void zt_AudioOggBuffer::end() {
    // Dropping the pool also drops its copy of the PCM, so the next `fire()` builds a new pool and
    // loads it from the current blocks.
    voices.reset();
    parts->playback.end();
}

void zt_AudioOggBuffer::setPosition(double x, double y, double z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    // Nothing reaches OpenAL here; the next `play()` or `fire()` picks the place up.
    positioned = true;
}

void zt_AudioOggBuffer::setReferenceDistance(double distance) {
    referenceDistance = distance;
}

int zt_AudioOggBuffer::getBlockCount() const {
    return parts->store.count();
}

int zt_AudioOggBuffer::getBlockSize(int i) const {
    return parts->store.size(i);
}

double zt_AudioOggBuffer::getBlockTime(int i) const {
    return parts->store.time(i);
}

const uint8_t* zt_AudioOggBuffer::getBlockData(int i) const {
    return parts->store.data(i);
}

int zt_AudioOggBuffer::getNextBlock() const {
    return parts->cursor.nextBlock;
}

bool zt_AudioOggBuffer::isPrepared() const {
    return parts->playback.isPrepared();
}

bool zt_AudioOggBuffer::isFinished() const {
    return parts->playback.isFinished();
}

// ---- fired plays ----------------------------------------------------------------

bool zt_AudioOggBuffer::fire() {
    const int blockCount = getBlockCount();
    if (blockCount == 0) return false;
    if (!voices) voices = std::make_unique<zt_audio_internal::VoicePool>(voiceCount);
    const auto block = [this](int i) {
        return zt_audio_internal::PcmSpan{getBlockData(i), getBlockSize(i)};
    };
    if (!voices->load(format, frequency, blockCount, block)) return false;
    zt_audio_internal::VoicePlacement placement;
    placement.positioned = positioned;
    std::copy(position, position + 3, placement.position);
    placement.referenceDistance = referenceDistance;
    if (positioned) updateListener();
    return voices->fire(gain, playablePitch(), placement);
}

bool zt_AudioOggBuffer::setVoiceCount(int count) {
    if (count < 1 || count > AUDIO_MAX_VOICES)
        return reportError("zt_AudioOggBuffer", "setVoiceCount", 1, "Voice Count Error");
    voiceCount = count;
    // Without a pool the stored count is enough, as `fire()` creates the pool with it.
    if (voices) voices->setCount(count);
    return true;
}

int zt_AudioOggBuffer::getVoicesPlaying() const {
    return voices ? voices->playing() : 0;
}
