// Image buffer speed: loading a 1024 x 1024 PNG, filling and copying pixels.
#include <zt/image/Image.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>

namespace {

constexpr int SIDE = 1024;

// Writes a 1024 x 1024 picture with smooth areas and noise, as a photo-like PNG would hold.
std::string writePicture(int colorType, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return {};
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, SIDE, SIDE, 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    std::vector<png_byte> row(size_t(SIDE) * channels);
    unsigned seed = 12345;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 28);
            png_byte* p = &row[size_t(x) * channels];
            p[0] = png_byte((x / 4 + noise) & 0xFF);
            p[1] = png_byte((y / 4 + noise) & 0xFF);
            p[2] = png_byte(((x + y) / 8) & 0xFF);
            if (channels == 4) p[3] = png_byte(255 - (x / 8));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

const std::string& rgbaPicture() {
    static const std::string path = writePicture(PNG_COLOR_TYPE_RGB_ALPHA, "zt_bench_rgba.png");
    return path;
}

const std::string& rgbPicture() {
    static const std::string path = writePicture(PNG_COLOR_TYPE_RGB, "zt_bench_rgb.png");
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
