#include <zt/audio/AudioBase.h>

#include "SoundReader_internal.h"
#include "VoicePool_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>
#include <zt/scene/Model.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

zt_Model* zt_AudioBase::listenerModel = nullptr;

namespace {

bool deviceReady = false;
// The context ALUT made current when it opened the device.
ALCcontext* deviceContext = nullptr;

// Identifiers of the sounds that hold a source; released ones are reused, last released first.
// Only the count in use matters: the device stays open while it is not zero.
struct SourceIds {
    int next = 0;
    std::vector<int> released;

    int take() {
        if (released.empty()) return next++;
        int value = released.back();
        released.pop_back();
        return value;
    }
    void give(int value) { released.push_back(value); }
    int inUse() const { return next - static_cast<int>(released.size()); }
};

SourceIds& sourceIds() {
    static SourceIds ids;
    return ids;
}

ALenum printAlutError() {
    const ALenum error = alutGetError();
    zt_platform::printDiagnostic(alutGetErrorString(error));
    return error;
}

// The libraries' messages while the device is sought (ALSA's, JACK's, OpenAL Soft's) are for
// whoever looks into a sound problem, not for a player.
bool audioVerbose() {
    const char* value = std::getenv("ZT_AUDIO_VERBOSE");
    return value && *value && std::strcmp(value, "0") != 0;
}

// The program's file name without folder and ".exe", for the line that names it.
std::string programName() {
    std::string name = zt_platform::programPath();
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.erase(name.size() - 4);
    return name;
}

// Later sounds try the device again; only the first failure is told.
void tellNoDevice(ALenum error) {
    static bool told = false;
    if (told) return;
    told = true;
    const std::string name = programName();
    // Standard error where the program has one; a windowed program started from Explorer has
    // none, and the platform hands the line to a debugger instead.
    zt_platform::printDiagnostic((name.empty() ? "" : name + ": ") + "no sound device (" +
                                 alutGetErrorString(error) + "); running without sound");
}

// ALUT closes only with a current context and no OpenAL or ALC error pending; once its close has
// failed it stays open and refuses to open again, so those conditions are made first.
void closeDevice() {
    if (!alcGetCurrentContext() && deviceContext) alcMakeContextCurrent(deviceContext);
    alGetError();
    if (ALCcontext* context = alcGetCurrentContext()) alcGetError(alcGetContextsDevice(context));
    if (alutExit()) {
        deviceReady = false;
        deviceContext = nullptr;
        return;
    }
    // An invalid operation means ALUT holds no device; anything else left the device open.
    if (printAlutError() == ALUT_ERROR_INVALID_OPERATION) {
        deviceReady = false;
        deviceContext = nullptr;
    }
}

} // namespace

zt_AudioBase::zt_AudioBase() : format(AL_FORMAT_STEREO16) {
    initDevice();
}

zt_AudioBase::~zt_AudioBase() {
    voices.reset();
    releaseID();
    if (sourceIds().inUse() == 0 && deviceReady) closeDevice();
}

bool zt_AudioBase::initDevice() {
    if (deviceReady) return true;
    bool opened = false;
    {
        std::optional<zt_platform::QuietStandardError> quiet;
        if (!audioVerbose()) quiet.emplace();
        opened = alutInit(nullptr, nullptr);
    }
    if (opened) {
        deviceReady = true;
        deviceContext = alcGetCurrentContext();
        return true;
    }
    tellNoDevice(alutGetError());
    return false;
}

bool zt_AudioBase::isDeviceReady() {
    return deviceReady;
}

int zt_AudioBase::sourcesInUse() {
    return sourceIds().inUse();
}

void zt_AudioBase::setListenerModel(zt_Model* model) {
    listenerModel = model;
}

void zt_AudioBase::sleep(double seconds) {
    alutSleep(static_cast<ALfloat>(seconds));
}

void zt_AudioBase::setLoopMode(bool flag) {
    loopMode = flag;
}

void zt_AudioBase::setLoopStart(double seconds) {
    loopStart = seconds;
}

bool zt_AudioBase::setGain(double value) {
    if (!std::isfinite(value) || value < 0.0)
        return reportError("zt_AudioBase", "setGain", 1, "Gain Range Error");
    gain = value;
    if (id != -1) alSourcef(source, AL_GAIN, static_cast<ALfloat>(gain));
    if (voices) voices->setGain(gain);
    takeAlError();
    return true;
}

bool zt_AudioBase::setPitch(double value) {
    // Written so that NaN fails too.
    bool fits = value >= AUDIO_MIN_PITCH && value <= AUDIO_MAX_PITCH;
    if (fits && frequency > 0) {
        const double steppedAs = value * frequency;
        fits = steppedAs >= AUDIO_MIN_FREQUENCY && steppedAs <= zt_audio_internal::maxFrequency();
    }
    if (!fits) return reportError("zt_AudioBase", "setPitch", 1, "Pitch Range Error");
    pitch = value;
    if (id != -1) alSourcef(source, AL_PITCH, static_cast<ALfloat>(playablePitch()));
    if (voices) voices->setPitch(playablePitch());
    takeAlError();
    return true;
}

void zt_AudioBase::pause() {
    if (id == -1) return;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourcePause(source);
}

void zt_AudioBase::makeSource() {
    // Another sound may have closed the device since this one was opened.
    if (!deviceReady) initDevice();
    if (id == -1) id = sourceIds().take();
    source = 99999;
    alGenSources(1, &source);
    alSourcef(source, AL_GAIN, static_cast<ALfloat>(gain));
    alSourcef(source, AL_PITCH, static_cast<ALfloat>(playablePitch()));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
}

double zt_AudioBase::playablePitch() const {
    if (frequency <= 0) return pitch;
    const double lowest = static_cast<double>(AUDIO_MIN_FREQUENCY) / frequency;
    const double highest = static_cast<double>(zt_audio_internal::maxFrequency()) / frequency;
    return std::clamp(pitch, std::min(lowest, 1.0), std::max(highest, 1.0));
}

void zt_AudioBase::releaseID() {
    if (id == -1) return;
    sourceIds().give(id);
    id = -1;
}

void zt_AudioBase::unqueueAll(bool deleteBuffers) {
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (deleteBuffers && buffer != 0) alDeleteBuffers(1, &buffer);
    }
}

namespace zt_audio_internal {

int takeSourceId() {
    return sourceIds().take();
}

void giveSourceId(int id) {
    sourceIds().give(id);
}

} // namespace zt_audio_internal

int zt_AudioBase::takeAlError() {
    // Without a device no error can be pending, and OpenAL Soft would warn of the question.
    if (!deviceReady) return AL_NO_ERROR;
    return alGetError();
}

void zt_AudioBase::updateListener() {
    if (!listenerModel) return;
    const zt_HVector position = listenerModel->getGlobalPosition();
    const zt_HVector at = listenerModel->getGlobalVec();
    const zt_HVector up = listenerModel->getGlobalUpvec();
    alListener3f(AL_POSITION, float(position.x), float(position.y), float(position.z));
    const ALfloat orientation[6] = {float(at.x), float(at.y), float(at.z),
                                    float(up.x), float(up.y), float(up.z)};
    alListenerfv(AL_ORIENTATION, orientation);
}
