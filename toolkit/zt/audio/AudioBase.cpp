#include <zt/audio/AudioBase.h>

#include <zt/platform/Platform.h>
#include <zt/scene/Model.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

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
    // Standard error where the program has one; a windowed program started from Explorer has
    // none, and the platform hands the line to a debugger instead.
    zt_platform::printDiagnostic(alutGetErrorString(error));
    return error;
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
    releaseID();
    if (sourceIds().inUse() == 0 && deviceReady) closeDevice();
}

bool zt_AudioBase::initDevice() {
    if (deviceReady) return true;
    if (alutInit(nullptr, nullptr)) {
        deviceReady = true;
        deviceContext = alcGetCurrentContext();
        return true;
    }
    printAlutError();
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

void zt_AudioBase::setGain(double value) {
    gain = value;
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
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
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

int zt_AudioBase::stopAndDeleteProcessed() {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) alSourceStop(source);
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint n = 0; n < processed; ++n) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (buffer != 0) alDeleteBuffers(1, &buffer);
    }
    return processed;
}

void zt_AudioBase::rewindStopped() {
    // A stopped source counts every queued buffer as processed, fresh ones included; rewinding
    // puts it back to its initial state, where they are pending.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) alSourceRewind(source);
}

bool zt_AudioBase::startUnlessPlaying(bool wasPlaying, bool finished) {
    if (!wasPlaying) {
        alSourcePlay(source);
        sleep(0.001);
    }
    if (wasPlaying || !finished) return true;
    // Not playing with everything handed over: played out only if nothing is left to play. A
    // source that was never started or was paused still holds its last buffers.
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    return queued > 0;
}

int zt_AudioBase::takeAlError() {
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
