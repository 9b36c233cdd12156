/*
 * Chooses and opens the reader for a sound file, and answers two questions readers and their
 * callers ask: whether two problems are the same, and how high a sample rate may be. A file's
 * first four bytes are matched against a table, the winning row's factory makes the reader, and
 * that reader's own open() decides the outcome.
 */
#include "SoundReader_internal.h"

#include "VorbisReader_internal.h"
#include "WavReader_internal.h"

#include <AL/alc.h>

#include <cstring>

namespace zt_audio_internal {

namespace {

template <class Reader> std::unique_ptr<SoundReader> make() {
    return std::make_unique<Reader>();
}

// Each format's reader, and the first bytes of its files.
struct ReaderKind {
    SoundFormat format;
    // Four bytes with no terminating zero, so they are compared by length and not as a string.
    char magic[4];
    std::unique_ptr<SoundReader> (*make)();
};

constexpr ReaderKind READERS[] = {
    {SoundFormat::WAV, {'R', 'I', 'F', 'F'}, make<WavReader>},
    {SoundFormat::OGG_VORBIS, {'O', 'g', 'g', 'S'}, make<VorbisReader>},
};

const ReaderKind& kindOf(SoundFormat format) {
    for (const ReaderKind& kind : READERS)
        if (kind.format == format) return kind;
    return READERS[0];
}

} // namespace

// Several problems share code 1, so the text must match too; a null message matches nothing, not
// even another null.
bool AudioProblem::is(const AudioProblem& other) const {
    return code == other.code && message && other.message &&
           std::strcmp(message, other.message) == 0;
}

int maxFrequency() {
    ALCcontext* context = alcGetCurrentContext();
    ALCint deviceRate = 0;
    if (context) alcGetIntegerv(alcGetContextsDevice(context), ALC_FREQUENCY, 1, &deviceRate);
    // No context leaves the rate at 0, which gives the fixed limit. Testing against a tenth of the
    // limit first also keeps the product below from overflowing.
    if (deviceRate <= 0 || deviceRate >= zt_AudioBase::AUDIO_MAX_FREQUENCY / 10)
        return zt_AudioBase::AUDIO_MAX_FREQUENCY;
    return 10 * deviceRate;
}

std::unique_ptr<SoundReader> openSoundReader(const std::string& path, SoundFormat otherwise,
                                             AudioProblem& problem) {
    zt_platform::FileHandle file = zt_platform::openRegularFile(path);
    char head[4] = {};
    const bool headRead = file && std::fread(head, 1, sizeof head, file.get()) == sizeof head;
    if (file) std::rewind(file.get());
    const ReaderKind* kind = &kindOf(otherwise);
    for (const ReaderKind& candidate : READERS)
        if (headRead && std::memcmp(head, candidate.magic, sizeof head) == 0) kind = &candidate;
    std::unique_ptr<SoundReader> reader = kind->make();
    // An unopened file is handed on too, so that the fallback reader names the problem.
    problem = reader->open(std::move(file));
    if (problem) reader.reset();
    return reader;
}

} // namespace zt_audio_internal
