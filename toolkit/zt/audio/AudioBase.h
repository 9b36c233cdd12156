#pragma once
// Common base of the sound objects: one OpenAL source, the settings every sound shares, the
// audio device opened and closed on demand, and the listener that follows a model. Sounds are
// served by polling: the game calls play() once per frame for as long as a sound should go on.

#include <zt/base/BaseObject.h>

#include <memory>
#include <string>

class zt_Model;

namespace zt_audio_internal {
class VoicePool;
}

class zt_AudioBase : public zt_BaseObject {
public:
    // Sample rates a sound may have, in Hz. OpenAL Soft steps through a sound at no more than
    // ten times its device's rate (usually 44.1 or 48 kHz, at most 192) and with too coarse
    // steps far below it; outside this range a sound could play at the wrong speed, so its file
    // is refused.
    static constexpr int AUDIO_MIN_FREQUENCY = 1000;
    static constexpr int AUDIO_MAX_FREQUENCY = 192000;
    // Pitches a sound may be given: an octave down to an octave up. Within it every sound rate
    // above stays inside what OpenAL Soft plays at the right speed.
    static constexpr double AUDIO_MIN_PITCH = 0.5;
    static constexpr double AUDIO_MAX_PITCH = 2.0;

    // Opens the audio device when it is not open yet.
    zt_AudioBase();
    // Closes the audio device when no sound holds a source any more. Should closing fail, the
    // device stays marked open, so the next sound uses it and the next close tries again.
    virtual ~zt_AudioBase();
    zt_AudioBase(const zt_AudioBase&) = delete;
    zt_AudioBase& operator=(const zt_AudioBase&) = delete;

    // Loads or opens the named file (backslashes allowed); false when it cannot be used.
    virtual bool open(const std::string& filename) = 0;
    // Creates the source if needed and queues the first buffers.
    virtual bool ready() = 0;
    // One poll that keeps the sound playing; false once it has finished or cannot play.
    virtual bool play() = 0;
    // Play position in seconds; -1 when nothing is queued.
    virtual double tell() = 0;
    // Restarts playback at a time in seconds; the next play() starts the source.
    virtual void seek(double time) = 0;
    // Stops the source and drops its finished buffers.
    virtual void stop() = 0;
    // Stops and gives up the source.
    virtual void end() = 0;

    // Opens the audio device if it is not open; false on failure. The first failure of the
    // process says so in one line on standard error, "PROGRAM: no sound device (REASON); running
    // without sound"; the audio libraries' own messages while the device is sought are dropped
    // unless the environment variable ZT_AUDIO_VERBOSE is set to anything but 0.
    static bool initDevice();
    // True while the audio device is open.
    static bool isDeviceReady();
    // Number of sounds that hold a source at the moment.
    static int sourcesInUse();
    // The model whose global placement the listener takes when a positioned sound is polled
    // (not owned; null for none).
    static void setListenerModel(zt_Model* model);
    // Sleeps for the given seconds.
    static void sleep(double seconds);

    // Whether the sound restarts at the loop start when it runs out.
    void setLoopMode(bool flag);
    // Where a looping sound restarts, in seconds from its beginning.
    void setLoopStart(double seconds);
    // Loudness as a factor (1 unchanged, 0 silent), applied at once to a sound that plays and to
    // its fired plays. OpenAL caps a source at 1: a louder sound needs a louder file. Reports
    // (class "zt_AudioBase", method "setGain") code 1 "Gain Range Error" and keeps the gain for a
    // negative or non-finite value.
    bool setGain(double value);
    double getGain() const { return gain; }
    // Speed and pitch together as a factor (2 is an octave up and twice as fast), applied at
    // once like the gain. Reports (class "zt_AudioBase", method "setPitch") code 1 "Pitch Range
    // Error" and keeps the pitch outside AUDIO_MIN_PITCH ... AUDIO_MAX_PITCH.
    bool setPitch(double value);
    double getPitch() const { return pitch; }
    // Pauses a playing source; the next play() resumes it.
    void pause();

    // Identifier held while the sound has a source; -1 when it has none.
    int getId() const { return id; }
    // OpenAL format enum of the PCM data.
    int getFormat() const { return format; }
    // Sample rate of the PCM data in Hz.
    int getFrequency() const { return frequency; }

protected:
    // Takes an identifier and creates the source with the gain and pitch, relative to the
    // listener.
    void makeSource();
    // Returns the identifier to the pool.
    void releaseID();
    // Unqueues every buffer of the source, deleting each when asked to.
    void unqueueAll(bool deleteBuffers);
    // Stops the source unless it is stopped and deletes the buffers it has finished with;
    // returns how many went, oldest first.
    int stopAndDeleteProcessed();
    // Marks the buffers just queued on a stopped source as not yet played.
    void rewindStopped();
    // Ends a poll: starts the source unless it was playing; true while the sound goes on, that
    // is while it plays, has blocks left to hand over, or still holds queued buffers.
    bool startUnlessPlaying(bool wasPlaying, bool finished);
    // Moves the OpenAL listener to the listener model's global placement.
    static void updateListener();
    // Takes the pending OpenAL error, so none is left for later calls (ALUT refuses to close the
    // device while one is pending); AL_NO_ERROR when there was none.
    static int takeAlError();

    int id = -1;
    unsigned source = 99999;
    int queueSize = 64;
    int format;
    int frequency = 0;
    double gain = 1.0;
    bool loopMode = false;
    double loopStart = 0.0;
    double pitch = 1.0;
    // Further sources that play the whole sound once each (buffer sounds' fire()); null until
    // the first one is asked for.
    std::unique_ptr<zt_audio_internal::VoicePool> voices;

private:
    static zt_Model* listenerModel;
};
