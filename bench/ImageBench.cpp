// Image buffer speed: loading a 1024 x 1024 PNG, filling and copying pixels; what the largest
// legitimate pictures cost (a 6000 x 4000 photo as PNG and JPEG, 8192 x 8192 RGBA at the
// budget), with the peak resident memory; and how fast the readers refuse hostile files: a
// small PNG that honestly codes a huge picture, libpng's 57-byte chunk crashers, a
// progressive JPEG of thousands of scans.
#include <zt/image/Image.h>

#include "FixtureWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

namespace {

// Each benchmark prepares its input before the timed loop, then repeats one operation on a
// zt_Image and reports pixels, bytes or the file size beside the time. The files go to the
// temporary folder, and an empty path from a writer means that the file could not be written,
// which the callers test before they time anything. The PNG paths are kept in function-local
// statics, so those files are written once per process, while the JPEG is built again on each run
// of its benchmark. The fill and copy benchmarks touch no file.
constexpr int SIDE = 1024;

// Writes a 1024 x 1024 picture with smooth areas and noise, as a photo-like PNG would hold.
std::string writePicture(int colorType, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    zt_fixture::PngPicture picture;
    picture.width = SIDE;
    picture.height = SIDE;
    picture.colorType = colorType;
    const int channels = colorType == zt_fixture::PNG_TYPE_RGBA ? 4 : 3;
    // A fixed seed gives the same noise, and so the same file, in every run.
    unsigned seed = 12345;
    for (int y = 0; y < SIDE; ++y) {
        zt_fixture::Bytes row(size_t(SIDE) * channels);
        for (int x = 0; x < SIDE; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The top four bits give noise from 0 to 15; the low bits of such a generator repeat
            // after short periods.
            const int noise = int(seed >> 28);
            uint8_t* p = &row[size_t(x) * channels];
            // The mask wraps the sum: at x = 1023 with noise 15, 255 + 15 = 270 becomes 14.
            p[0] = uint8_t((x / 4 + noise) & 0xFF);
            p[1] = uint8_t((y / 4 + noise) & 0xFF);
            p[2] = uint8_t(((x + y) / 8) & 0xFF);
            // Alpha falls from 255 at the left edge to 255 - 127 = 128 at the right.
            if (channels == 4) p[3] = uint8_t(255 - (x / 8));
        }
        picture.rows.push_back(std::move(row));
    }
    return zt_fixture::writePng(path, picture) ? path : std::string();
}

const std::string& rgbaPicture() {
    // The library may call a benchmark several times while it settles the iteration count; the
    // static keeps those calls from writing the picture again. A failed write is kept too, as an
    // empty path.
    static const std::string path = writePicture(zt_fixture::PNG_TYPE_RGBA, "zt_bench_rgba.png");
    return path;
}

const std::string& rgbPicture() {
    static const std::string path = writePicture(zt_fixture::PNG_TYPE_RGB, "zt_bench_rgb.png");
    return path;
}

void readPng(benchmark::State& state, const std::string& path) {
    zt_Image image;
    // This untimed read proves that the file loads, so the loop does not time failures.
    if (path.empty() || !image.readPNG(path)) {
        state.SkipWithError("the picture could not be written or read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(image.readPNG(path));
    // Items are pixels, 1048576 per read. The product starts from the 64-bit iteration count, so
    // it is not computed in int.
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
        // The colour changes with each pass and returns to 0 after 255, so no two fills in a row
        // are the same.
        value = (value + 1) & 0xFF;
        benchmark::ClobberMemory();
    }
    // Four bytes per pixel make 4 MiB per fill.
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
        // Handing over the buffer's address makes the copied pixels count as used, so the compiler
        // cannot drop the copy.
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
    // Only the 512 x 512 part is counted, 1 MiB per call, not the whole source.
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

// ---- the largest legitimate pictures ------------------------------------------------------

// The process's peak resident memory so far, in MB.
double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A photo-like picture: smooth areas with a little noise, deflated at zlib's fastest level.
std::string writeLargePng(int width, int height, int colorType, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (std::filesystem::exists(path)) return path;
    zt_fixture::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = colorType;
    picture.compressionLevel = 1;
    const int channels = colorType == zt_fixture::PNG_TYPE_RGBA ? 4 : 3;
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        zt_fixture::Bytes row(size_t(width) * channels);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t* p = &row[size_t(x) * channels];
            p[0] = uint8_t((x / 16 + int(seed >> 29)) & 0xFF);
            p[1] = uint8_t((y / 16) & 0xFF);
            p[2] = uint8_t(((x + y) / 32) & 0xFF);
            if (channels == 4) p[3] = 255;
        }
        picture.rows.push_back(std::move(row));
    }
    return zt_fixture::writePng(path, picture) ? path : std::string();
}

std::string writeLargeJpeg(int width, int height, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (std::filesystem::exists(path)) return path;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return {};
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[3 * size_t(x)] = JSAMPLE(x / 16);
            row[3 * size_t(x) + 1] = JSAMPLE(y / 16);
            row[3 * size_t(x) + 2] = JSAMPLE((x + y) / 32);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

using Reader = bool (zt_Image::*)(const std::string&);

// Reads the picture into a fresh image each time, as a sprite's first load does.
void readLarge(benchmark::State& state, const std::string& path, Reader read) {
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    const double before = peakResidentMB();
    bool ok = true;
    for (auto _ : state) {
        zt_Image image;
        ok = ok && (image.*read)(path);
        benchmark::DoNotOptimize(image.getBufPointer());
    }
    if (!ok) state.SkipWithError("the picture was refused");
    state.counters["peak_MB"] = peakResidentMB();
    state.counters["peak_growth_MB"] = peakResidentMB() - before;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

void BM_ReadPhotoPng6000x4000(benchmark::State& state) {
    readLarge(state, writeLargePng(6000, 4000, zt_fixture::PNG_TYPE_RGB, "zt_bench_photo.png"),
              &zt_Image::readPNG);
}
BENCHMARK(BM_ReadPhotoPng6000x4000)->Unit(benchmark::kMillisecond);

void BM_ReadPhotoJpeg6000x4000(benchmark::State& state) {
    readLarge(state, writeLargeJpeg(6000, 4000, "zt_bench_photo.jpg"), &zt_Image::readJPG);
}
BENCHMARK(BM_ReadPhotoJpeg6000x4000)->Unit(benchmark::kMillisecond);

// The largest picture the default budget takes, through the full reader.
void BM_ReadPictureRgba8192(benchmark::State& state) {
    readLarge(state, writeLargePng(8192, 8192, zt_fixture::PNG_TYPE_RGBA, "zt_bench_8192.png"),
              &zt_Image::readPicture);
}
BENCHMARK(BM_ReadPictureRgba8192)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- hostile files ----------------------------------------------------------------------

// A black 1-bit grey PNG of side x side pixels, deflated as tightly as zlib goes: 60000 x
// 60000 pixels in 437 KB. Written once, which takes a few seconds.
std::string writeBitmapBomb(int side) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zt_bench_bomb_" + std::to_string(side) + ".png"))
                                 .string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value; the structs and the file
    // are then released and the empty path tells the caller.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return {};
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    // Without filtering each row is a zero type byte followed by zero pixels, so the whole stream
    // is one repeated byte, which deflate packs best.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rounded up to whole bytes: 60000 pixels take 7500. The same row serves for the full height.
    std::vector<png_byte> row((size_t(side) + 7) / 8, 0);
    for (int y = 0; y < side; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

void BM_RefuseBitmapBomb60000(benchmark::State& state) {
    static const std::string path = writeBitmapBomb(60000);
    zt_Image image;
    // Here a successful read is the failure, since the loop is meant to time a refusal.
    if (path.empty() || image.readPNG(path)) {
        state.SkipWithError("the bomb could not be written, or it was read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(image.readPNG(path));
    state.counters["file_KB"] = double(std::filesystem::file_size(path)) / 1024.0;
}
BENCHMARK(BM_RefuseBitmapBomb60000)->Unit(benchmark::kMicrosecond);

// The 57 bytes of libpng's crashers: a 1 x 1 picture, then a chunk of the given type that
// claims 1 GiB and ends after four bytes, then the end chunk.
std::string writeChunkCrasher(const char* type) {
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto chunk = [&file](const char* name, std::vector<unsigned char> data, uint32_t length) {
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<unsigned char>(length >> shift));
        std::vector<unsigned char> body(name, name + 4);
        body.insert(body.end(), data.begin(), data.end());
        const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        file.insert(file.end(), body.begin(), body.end());
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<unsigned char>(crc >> shift));
    };
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 1, 3, 0, 0, 0}, 13);
    chunk(type, {}, 0x3FFFFFFF);
    chunk("IEND", {}, 0);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zt_bench_huge_" + std::string(type) + ".png"))
            .string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return {};
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return path;
}

// One read of each of the six crashers, as one iteration.
void BM_RefuseHugeChunkCrashers(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT"})
        paths.push_back(writeChunkCrasher(type));
    const double before = peakResidentMB();
    zt_Image image;
    bool refused = true;
    for (auto _ : state)
        for (const std::string& path : paths)
            refused = !image.readPNG(path) && refused;
    if (!refused) state.SkipWithError("a crasher was read");
    state.counters["files"] = double(paths.size());
    state.counters["file_bytes"] = double(std::filesystem::file_size(paths.front()));
    state.counters["peak_growth_MB"] = peakResidentMB() - before;
}
BENCHMARK(BM_RefuseHugeChunkCrashers)->Unit(benchmark::kMicrosecond);

// A plain grey progressive JPEG of side x side pixels whose last scan, a refinement of a few
// bytes that still walks every block, is repeated until the file has `bytes` bytes.
std::string writeScanBomb(int side, size_t bytes) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard handler ends the process on a libjpeg error, so the calls below have no error
    // path.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null pointer and zero size make libjpeg allocate the output itself; the caller must free
    // it.
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(side);
    info.image_height = JDIMENSION(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, and the progression script on the defaults,
    // so this order matters.
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(side) * 3, 128);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    // The pointer and size are final only after jpeg_finish_compress. Destroying the compressor
    // does not free this memory, hence the copy and the separate free.
    std::vector<unsigned char> file(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);

    // Finds the last start-of-scan marker, FF DA. Coded data cannot imitate it, because an FF byte
    // there is followed by a stuffed 00.
    size_t lastScan = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) lastScan = i;
    // The scan runs from its marker up to the two-byte end marker, which is cut off next so that
    // the copies come before it. They reuse the Huffman tables already in the file.
    const std::vector<unsigned char> scan(file.begin() + long(lastScan), file.end() - 2);
    file.resize(file.size() - 2);
    // The 2 keeps room for the end marker: with 20480 bytes asked for, scans are added up to
    // 20478. With 0 none is added and the file stays as encoded.
    while (file.size() + scan.size() + 2 <= bytes)
        file.insert(file.end(), scan.begin(), scan.end());
    file.insert(file.end(), {0xFF, 0xD9});

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zt_bench_scans_" + std::to_string(bytes) + ".jpg"))
                                 .string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return {};
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return path;
}

void refuseScanBomb(benchmark::State& state, int side, size_t bytes) {
    const std::string path = writeScanBomb(side, bytes);
    zt_Image image;
    if (path.empty()) {
        state.SkipWithError("the bomb could not be written");
        return;
    }
    bool read = false;
    for (auto _ : state)
        read = image.readJPG(path);
    // The outcome is reported rather than checked, because the plain file and the bombs share this
    // function; 0 means that the last read was refused.
    state.counters["read"] = read ? 1 : 0;
    state.counters["file_KB"] = double(std::filesystem::file_size(path)) / 1024.0;
}

// The plain file, 10 scans, beside the bombs made from it.
void BM_ReadProgressive4096(benchmark::State& state) {
    refuseScanBomb(state, 4096, 0);
}
BENCHMARK(BM_ReadProgressive4096)->Unit(benchmark::kMillisecond);

// 1024 x 1024 pixels in 20 KB; and 4096 x 4096, the largest the default pixel budget takes,
// in 150 KB: each scan then walks 262144 blocks.
void BM_RefuseScanBomb1024In20KB(benchmark::State& state) {
    refuseScanBomb(state, 1024, 20 * 1024);
}
BENCHMARK(BM_RefuseScanBomb1024In20KB)->Unit(benchmark::kMillisecond);

void BM_RefuseScanBomb4096In150KB(benchmark::State& state) {
    refuseScanBomb(state, 4096, 150 * 1024);
}
BENCHMARK(BM_RefuseScanBomb4096In150KB)->Unit(benchmark::kMillisecond);

} // namespace
