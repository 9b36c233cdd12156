#pragma once
// Common base of the sound objects: one OpenAL source, the settings every sound shares, the
// audio device opened and closed on demand, and the listener that follows a model. Sounds are
// served by polling: the game calls play() once per frame for as long as a sound should go on.
//
// What a sound file may cost follows one principle: a limit refuses what the largest legitimate
// file of its kind would not need; a hostile file may cost as much time and memory as that
// largest legitimate file, no more. The sample rates below are such limits.

#include <zt/base/BaseObject.h>

#include <memory>
#include <string>

class zt_Model;

namespace zt_audio_internal {
class Playback;
class VoicePool;
} // namespace zt_audio_internal

class zt_AudioBase : public zt_BaseObject {
public:
    // Sample rates a sound may have, in Hz; a file outside them is refused, reported with code
    // 4 "Sample Rate Error". 384 kHz is the highest rate recordings are made at, so no
    // legitimate file needs more. OpenAL Soft (from 1.20, as in the Windows build) steps through
    // a sound at no more than ten times its device's rate, and with too coarse steps far below
    // it, so a sound outside would play at the wrong speed: with a device slower than 38.4 kHz
    // the ceiling is ten times the device's rate (a usual 44.1 or 48 kHz device plays them all).
    static constexpr int AUDIO_MIN_FREQUENCY = 1000;
    static constexpr int AUDIO_MAX_FREQUENCY = 384000;
    // Pitches a sound may be given: an octave down to an octave up. OpenAL Soft steps through a
    // sound of rate r at pitch p as through one of rate p r, so that rate must also be one that
    // plays at its speed (see setPitch).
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
    // One poll that keeps the sound playing: prepares it if needed, refills the buffers OpenAL
    // finished since the last poll and starts the source unless it plays (which resumes a
    // paused one); a looping sound that played out restarts at its loop start within the same
    // poll. False once the sound has played out and does not loop, or cannot play.
    virtual bool play() = 0;
    // Play position in seconds; -1 when nothing is queued.
    virtual double tell() = 0;
    // Restarts playback at a time in seconds, preparing the sound if needed; the next play()
    // starts the source.
    virtual void seek(double time) = 0;
    // Stops the source and drops its finished buffers.
    virtual void stop() = 0;
    // Stops and gives up the source; a later play() prepares the sound again.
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
    // Error" and keeps the pitch outside AUDIO_MIN_PITCH ... AUDIO_MAX_PITCH, or when the sound's
    // sample rate times the pitch is not a rate that plays at its speed (AUDIO_MIN_FREQUENCY up
    // to AUDIO_MAX_FREQUENCY, or ten times a slower device's rate). A file opened after the
    // pitch was set plays at the pitch nearest to it that its rate allows.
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
    // The pitch OpenAL is given: the one set, brought within what the sound's rate allows.
    double playablePitch() const;
    // Takes an identifier and creates the source with the gain and pitch, relative to the
    // listener.
    void makeSource();
    // Returns the identifier to the pool.
    void releaseID();
    // Unqueues every buffer of the source, deleting each when asked to.
    void unqueueAll(bool deleteBuffers);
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
    // The playback core of the buffers and the stream: queue, refill, loop and stop over the
    // source and settings above.
    friend class zt_audio_internal::Playback;

    static zt_Model* listenerModel;
};
