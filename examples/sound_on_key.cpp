// A sample fired on A, its hits overlapping when A comes quickly, and streamed music that Space
// starts and pauses. Up and Down set the volume of both, Left and Right the pitch of the hits.
// The music plays on only while play() is called every frame; a fired hit needs no calls.
//
// usage: example_sound_on_key [SAMPLE [MUSIC [SAMPLE_MB]]]
// SAMPLE and MUSIC may each be a WAV or an Ogg Vorbis file; by default the demo game's bass drum
// and music from the build folder. SAMPLE_MB sets the most PCM, in MiB, a sample may hold (256,
// about 25 minutes of 44.1 kHz stereo, unless given).
#include <zt/app/GameWindow.h>
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>
#include <zt/base/ErrorService.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    // The toolkit's reports (a file that cannot be read, a value out of range) are dropped
    // unless a mode is picked: standard error shows each at once, with the file it concerns.
    setReportMode(REPORT_STDERR);

    // Relative to the program's folder, which the window makes current; backslashes work too.
    const std::string samplePath = argc > 1 ? argv[1] : "..\\drum\\BDTIGHT2.wav";
    const std::string musicPath = argc > 2 ? argv[2] : "..\\BGM\\stage_01.ogg";
    // Every buffer without a ceiling of its own takes this one when it opens a file.
    if (argc > 3)
        zt_AudioOggBuffer::setDefaultMaxPcmBytes(std::strtoull(argv[3], nullptr, 10) << 20);

    ztut_GameWindow window;
    window.setSize(320, 240);
    window.setBackgroundColor(0.1, 0.1, 0.1);
    window.open();

    // The first sound object opens the audio device. Without one the program says so once on
    // standard error and runs on silently.
    zt_AudioWavBuffer sample;
    if (!sample.open(samplePath)) std::fprintf(stderr, "no sample %s\n", samplePath.c_str());
    // Up to eight hits sound at once; a ninth cuts the oldest short.
    sample.setVoiceCount(8);
    zt_AudioStream music;
    if (!music.open(musicPath)) std::fprintf(stderr, "no music %s\n", musicPath.c_str());
    music.setLoopMode(true);

    double volume = 1.0;
    double pitch = 1.0;
    bool musicPlaying = false;
    while (window.update()) {
        // Fire and forget: each press starts the whole sample over the hits still sounding.
        if (window.keyStatus('a') == KEY_PRESSED) sample.fire();

        // Gain and pitch reach what is playing at once, fired hits included.
        const bool up = window.specialKeyStatus(NAMED_KEY_UP) == KEY_PRESSED;
        const bool down = window.specialKeyStatus(NAMED_KEY_DOWN) == KEY_PRESSED;
        if (up || down) {
            volume = std::clamp(volume + (up ? 0.1 : -0.1), 0.0, 1.0);
            sample.setGain(volume);
            music.setGain(volume);
        }
        const bool higher = window.specialKeyStatus(NAMED_KEY_RIGHT) == KEY_PRESSED;
        const bool lower = window.specialKeyStatus(NAMED_KEY_LEFT) == KEY_PRESSED;
        if (higher || lower) {
            pitch = std::clamp(higher ? pitch * 1.25 : pitch / 1.25, zt_AudioBase::AUDIO_MIN_PITCH,
                               zt_AudioBase::AUDIO_MAX_PITCH);
            sample.setPitch(pitch);
        }

        if (window.keyStatus(' ') == KEY_PRESSED) {
            musicPlaying = !musicPlaying;
            if (!musicPlaying) music.pause();
        }
        // play() starts the music or keeps its queue filled; false once it has played out.
        if (musicPlaying) musicPlaying = music.play();
    }
    return 0;
}
