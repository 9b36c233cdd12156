// A sample played from the start each time A is pressed, and streamed music that Space starts
// and pauses. Sounds play on only while play() is called every frame.
//
// usage: example_sound_on_key [SAMPLE.wav [MUSIC.ogg]]
// By default the demo game's bass drum and music from the build folder.
#include <zt/app/GameWindow.h>
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>
#include <zt/base/ErrorService.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // The toolkit's reports (a file that cannot be read, a value out of range) are dropped
    // unless a mode is picked: standard error shows each at once, with the file it concerns.
    setReportMode(REPORT_STDERR);

    // Relative to the program's folder, which the window makes current; backslashes work too.
    const std::string samplePath = argc > 1 ? argv[1] : "..\\drum\\BDTIGHT2.wav";
    const std::string musicPath = argc > 2 ? argv[2] : "..\\BGM\\stage_01.ogg";

    ztut_GameWindow window;
    window.setSize(320, 240);
    window.setBackgroundColor(0.1, 0.1, 0.1);
    window.open();

    // The first sound object opens the audio device.
    zt_AudioWavBuffer sample;
    if (!sample.open(samplePath)) std::fprintf(stderr, "no sample %s\n", samplePath.c_str());
    zt_AudioStream music;
    if (!music.open(musicPath)) std::fprintf(stderr, "no music %s\n", musicPath.c_str());
    music.setLoopMode(true);

    bool samplePlaying = false;
    bool musicPlaying = false;
    while (window.update()) {
        if (window.keyStatus('a') == KEY_PRESSED) {
            sample.seek(0.0);
            samplePlaying = true;
        }
        // play() starts the sound or keeps its queue filled; false once it has played out.
        if (samplePlaying) samplePlaying = sample.play();

        if (window.keyStatus(' ') == KEY_PRESSED) {
            musicPlaying = !musicPlaying;
            if (!musicPlaying) music.pause();
        }
        if (musicPlaying) musicPlaying = music.play();
    }
    return 0;
}
