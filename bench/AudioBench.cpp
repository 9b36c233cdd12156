// CPU cost of serving sounds by polling, and of decoding a whole Ogg file into a buffer. Runs on
// OpenAL Soft's null backend, which mixes in real time without a sound card.
#include "audio/AudioOggBuffer.h"
#include "audio/AudioStream.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int BENCH_RATE = 44100;
constexpr double BENCH_SECONDS = 30.0;

// Encodes BENCH_SECONDS of a stereo chord as Ogg Vorbis; returns false when it cannot write.
bool encodeMusic(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 2, BENCH_RATE, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_page page;
    auto write = [&] {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0)
        write();

    const long frames = static_cast<long>(BENCH_SECONDS * BENCH_RATE);
    long done = 0;
    bool endOfStream = false;
    while (!endOfStream) {
        long count = std::min(1024L, frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long f = 0; f < count; ++f) {
                double t = static_cast<double>(done + f) / BENCH_RATE;
                buffer[0][f] = static_cast<float>(0.3 * std::sin(2 * M_PI * 220.0 * t) +
                                                  0.1 * std::sin(2 * M_PI * 330.0 * t));
                buffer[1][f] = static_cast<float>(0.3 * std::sin(2 * M_PI * 277.0 * t) +
                                                  0.1 * std::sin(2 * M_PI * 440.0 * t));
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    write();
                    if (ogg_page_eos(&page)) endOfStream = true;
                }
            }
        }
        if (count <= 0 && !endOfStream) {
            while (ogg_stream_flush(&stream, &page) != 0)
                write();
            endOfStream = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(out);
    return true;
}

// The music file, encoded once per run. Every benchmark asks for it before it constructs a
// sound, so the null backend is chosen before the device opens.
const std::string& musicPath() {
    static const std::string path = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string file =
            (std::filesystem::temp_directory_path() / "zt_audio_bench_music.ogg").string();
        encodeMusic(file);
        return file;
    }();
    return path;
}

// Polls like the game's frame loop, 60 times a second, and times only the play() call.
template <class Sound> void pollAtFrameRate(benchmark::State& state, Sound& sound) {
    sound.setLoopMode(true);
    if (!sound.play()) {
        state.SkipWithError("the sound does not play");
        return;
    }
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sound.play());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_StreamPollAt60Fps(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioStream bgm;
    if (!bgm.open(path)) return state.SkipWithError("cannot open the music");
    pollAtFrameRate(state, bgm);
}
BENCHMARK(BM_StreamPollAt60Fps)->UseManualTime()->Iterations(240)->Unit(benchmark::kMicrosecond);

void BM_BufferPollAt60Fps(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioOggBuffer music;
    if (!music.open(path)) return state.SkipWithError("cannot open the music");
    pollAtFrameRate(state, music);
}
BENCHMARK(BM_BufferPollAt60Fps)->UseManualTime()->Iterations(240)->Unit(benchmark::kMicrosecond);

// Back-to-back polls: the cost of a poll that finds nothing finished, plus the refills real
// time brings in.
void BM_StreamPollBackToBack(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioStream bgm;
    if (!bgm.open(path)) return state.SkipWithError("cannot open the music");
    bgm.setLoopMode(true);
    bgm.play();
    for (auto _ : state)
        benchmark::DoNotOptimize(bgm.play());
}
BENCHMARK(BM_StreamPollBackToBack)->Unit(benchmark::kMicrosecond);

void BM_OggBufferOpen30Seconds(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioOggBuffer music;
    for (auto _ : state) {
        if (!music.open(path)) return state.SkipWithError("cannot open the music");
        benchmark::DoNotOptimize(music.getBlockCount());
    }
    state.counters["blocks"] = music.getBlockCount();
}
BENCHMARK(BM_OggBufferOpen30Seconds)->Unit(benchmark::kMillisecond);

} // namespace
