// Image buffer speed: loading a 1024 x 1024 PNG, filling and copying pixels.
#include <zt/image/Image.h>

#include "FixtureWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int SIDE = 1024;

// Writes a 1024 x 1024 picture with smooth areas and noise, as a photo-like PNG would hold.
std::string writePicture(int colorType, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    zt_fixture::PngPicture picture;
    picture.width = SIDE;
    picture.height = SIDE;
    picture.colorType = colorType;
    const int channels = colorType == zt_fixture::PNG_TYPE_RGBA ? 4 : 3;
    unsigned seed = 12345;
    for (int y = 0; y < SIDE; ++y) {
        zt_fixture::Bytes row(size_t(SIDE) * channels);
        for (int x = 0; x < SIDE; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 28);
            uint8_t* p = &row[size_t(x) * channels];
            p[0] = uint8_t((x / 4 + noise) & 0xFF);
            p[1] = uint8_t((y / 4 + noise) & 0xFF);
            p[2] = uint8_t(((x + y) / 8) & 0xFF);
            if (channels == 4) p[3] = uint8_t(255 - (x / 8));
        }
        picture.rows.push_back(std::move(row));
    }
    return zt_fixture::writePng(path, picture) ? path : std::string();
}

const std::string& rgbaPicture() {
    static const std::string path = writePicture(zt_fixture::PNG_TYPE_RGBA, "zt_bench_rgba.png");
    return path;
}

const std::string& rgbPicture() {
    static const std::string path = writePicture(zt_fixture::PNG_TYPE_RGB, "zt_bench_rgb.png");
    return path;
}

void readPng(benchmark::State& state, const std::string& path) {
    zt_Image image;
    if (path.empty() || !image.readPNG(path)) {
        state.SkipWithError("the picture could not be written or read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(image.readPNG(path));
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

void BM_ReadPngRgba1024(benchmark::State& state) {
    readPng(state, rgbaPicture());
}
BENCHMARK(BM_ReadPngRgba1024)->Unit(benchmark::kMillisecond);

void BM_ReadPngRgb1024(benchmark::State& state) {
    readPng(state, rgbPicture());
}
BENCHMARK(BM_ReadPngRgb1024)->Unit(benchmark::kMillisecond);

void BM_FillColor1024(benchmark::State& state) {
    zt_Image image(SIDE, SIDE);
    int value = 0;
    for (auto _ : state) {
        image.fillColor(value, 20, 30, 255);
        value = (value + 1) & 0xFF;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SIDE * SIDE * 4);
}
BENCHMARK(BM_FillColor1024)->Unit(benchmark::kMicrosecond);

void BM_SetRgbaEveryPixel1024(benchmark::State& state) {
    zt_Image image(SIDE, SIDE);
    for (auto _ : state) {
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                image.setRGBA(x, y, x, y, x + y, 255);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}
BENCHMARK(BM_SetRgbaEveryPixel1024)->Unit(benchmark::kMillisecond);

void BM_CopyImage1024(benchmark::State& state) {
    zt_Image src(SIDE, SIDE);
    src.fillColor(1, 2, 3, 4);
    zt_Image copy;
    for (auto _ : state) {
        copy.copyImage(src);
        benchmark::DoNotOptimize(copy.getBufPointer());
    }
    state.SetBytesProcessed(state.iterations() * SIDE * SIDE * 4);
}
BENCHMARK(BM_CopyImage1024)->Unit(benchmark::kMicrosecond);

void BM_SubImage512Of1024(benchmark::State& state) {
    zt_Image src(SIDE, SIDE);
    src.fillColor(1, 2, 3, 4);
    zt_Image part;
    for (auto _ : state)
        benchmark::DoNotOptimize(part.subImage(&src, 100, 200, 512, 512));
    state.SetBytesProcessed(state.iterations() * 512 * 512 * 4);
}
BENCHMARK(BM_SubImage512Of1024)->Unit(benchmark::kMicrosecond);

void BM_ReplaceSubImage512Into1024(benchmark::State& state) {
    zt_Image target(SIDE, SIDE);
    zt_Image part(512, 512);
    part.fillColor(9, 8, 7, 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(target.replaceSubImage(part, 300, 100));
    state.SetBytesProcessed(state.iterations() * 512 * 512 * 4);
}
BENCHMARK(BM_ReplaceSubImage512Into1024)->Unit(benchmark::kMicrosecond);

} // namespace
