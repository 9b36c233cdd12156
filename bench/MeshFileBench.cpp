// Mesh-file reading (run one benchmark a process, --benchmark_filter=NAME, for its peak memory:
// the peak only grows): what ordinary files cost (a grid of textured quads as an OBJ with normals
// and texture coordinates, and the same triangles as a GLB), with the peak resident memory; and
// what hostile files cost: an OBJ of nothing but 255-cornered faces, a glTF nested to the depth
// limit, a GLB whose accessor counts two billion vertices.
#include <zt/meshfile/MeshFile.h>

#include "FixtureWriter.h"
#include "MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using zt_fixture::Bytes;

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The fixtures are written as they are made, so that making them raises no peak of memory that
// would hide the reads'.

// An n x n grid of quads over (0..n, 0..n) facing +z.
std::string writeObjGrid(int n) {
    const std::string path = tempPath("zt_bench_grid.obj");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            std::fprintf(out, "v %d %d 0\nvt %g %g\n", x, y, double(x) / n, double(y) / n);
    std::fprintf(out, "vn 0 0 1\n");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            std::fprintf(out, "f %d/%d/1 %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, c, c, d, d);
        }
    std::fclose(out);
    return path;
}

// As many triangles "f 1 2 3" as `bytes` hold: the fewest bytes a face can take.
std::string writeObjTriangles(long bytes) {
    const std::string path = tempPath("zt_bench_triangles.obj");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fprintf(out, "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    for (long written = 24; written < bytes; written += 8)
        std::fputs("f 1 2 3\n", out);
    std::fclose(out);
    return path;
}

// As many faces of 255 corners as `bytes` hold, each corner one of three vertices.
std::string writeObjWideFaces(long bytes) {
    std::string face = "f";
    for (int k = 0; k < 255; ++k)
        face += " " + std::to_string(k % 3 + 1);
    face += "\n";
    const std::string path = tempPath("zt_bench_wide.obj");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fprintf(out, "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    for (long written = 24; written < bytes; written += long(face.size()))
        std::fputs(face.c_str(), out);
    std::fclose(out);
    return path;
}

void putU32(std::FILE* out, uint32_t v) {
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, out);
}

void putFloat(std::FILE* out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

// The same grid as triangles in a GLB: positions, normals, coordinates, 32-bit indices; the
// position accessor may claim another count.
std::string writeGlbGrid(int n, long long countOverride = -1) {
    const long long vertices = (n + 1LL) * (n + 1);
    const long long indices = 6LL * n * n;
    const long long binBytes = vertices * 32 + indices * 4;
    const std::string v = std::to_string(vertices);
    const std::string count = countOverride >= 0 ? std::to_string(countOverride) : v;
    const auto view = [](long long at, long long length) {
        return "{\"buffer\": 0, \"byteOffset\": " + std::to_string(at) +
               ", \"byteLength\": " + std::to_string(length) + "}";
    };
    std::string json =
        R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
"nodes": [{"mesh": 0}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
  "indices": 3}]}],
"buffers": [{"byteLength": )" +
        std::to_string(binBytes) + "}],\n\"bufferViews\": [" + view(0, 12 * vertices) + ", " +
        view(12 * vertices, 12 * vertices) + ", " + view(24 * vertices, 8 * vertices) + ", " +
        view(32 * vertices, 4 * indices) + R"(],
"accessors": [
  {"bufferView": 0, "componentType": 5126, "count": )" +
        count + R"(, "type": "VEC3"},
  {"bufferView": 1, "componentType": 5126, "count": )" +
        v + R"(, "type": "VEC3"},
  {"bufferView": 2, "componentType": 5126, "count": )" +
        v + R"(, "type": "VEC2"},
  {"bufferView": 3, "componentType": 5125, "count": )" +
        std::to_string(indices) + R"(, "type": "SCALAR"}]})";
    while (json.size() % 4)
        json += ' ';
    const std::string path = tempPath("zt_bench_grid.glb");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("glTF", out);
    putU32(out, 2);
    putU32(out, uint32_t(12 + 8 + json.size() + 8 + binBytes));
    putU32(out, uint32_t(json.size()));
    std::fputs("JSON", out);
    std::fputs(json.c_str(), out);
    putU32(out, uint32_t(binBytes));
    std::fwrite("BIN", 1, 4, out);
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            for (float f : {float(x), float(y), 0.0f})
                putFloat(out, f);
    for (long long i = 0; i < vertices; ++i)
        for (float f : {0.0f, 0.0f, 1.0f})
            putFloat(out, f);
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            for (float f : {float(x) / n, 1.0f - float(y) / n})
                putFloat(out, f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = uint32_t(y * (n + 1) + x), b = a + 1, c = a + uint32_t(n) + 2,
                           d = a + uint32_t(n) + 1;
            for (uint32_t i : {a, b, c, a, c, d})
                putU32(out, i);
        }
    std::fclose(out);
    return path;
}

void read(benchmark::State& state, const std::string& path, bool expected) {
    const double before = peakResidentMB();
    for (auto _ : state) {
        zt_MeshFile file;
        if (file.read(path) != expected) state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(file.getRoot());
    }
    const auto bytes = double(std::filesystem::file_size(path));
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["peak_growth_MB"] = peakResidentMB() - before;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// 250,000 textured quads, about 24 MB of text.
void BM_ObjGrid(benchmark::State& state) {
    read(state, writeObjGrid(int(state.range(0))), true);
}
BENCHMARK(BM_ObjGrid)->Arg(500)->Iterations(3)->Unit(benchmark::kMillisecond);

// 3.5 million triangles in 28 MB, the most an OBJ of that size holds.
void BM_ObjTriangles(benchmark::State& state) {
    read(state, writeObjTriangles(28L << 20), true);
}
BENCHMARK(BM_ObjTriangles)->Iterations(3)->Unit(benchmark::kMillisecond);

// 500,000 triangles, about 14 MB.
void BM_GlbGrid(benchmark::State& state) {
    read(state, writeGlbGrid(int(state.range(0))), true);
}
BENCHMARK(BM_GlbGrid)->Arg(500)->Iterations(3)->Unit(benchmark::kMillisecond);

// 28 MB of nothing but 255-cornered faces, each cut into a fan of 253 triangles.
void BM_ObjWideFaces(benchmark::State& state) {
    read(state, writeObjWideFaces(28L << 20), true);
}
BENCHMARK(BM_ObjWideFaces)->Iterations(3)->Unit(benchmark::kMillisecond);

// JSON nested past the limit, refused before it is parsed.
void BM_GltfDeepNesting(benchmark::State& state) {
    const std::string text =
        "{\"asset\": {\"version\": \"2.0\"}, \"extras\": " + std::string(1 << 20, '[');
    const std::string path = tempPath("zt_bench_deep.gltf");
    zt_fixture::writeFile(path, Bytes(text.begin(), text.end()));
    read(state, path, false);
}
BENCHMARK(BM_GltfDeepNesting)->Unit(benchmark::kMillisecond);

// A small GLB whose position accessor counts two billion vertices, refused before any is read.
void BM_GlbHugeCount(benchmark::State& state) {
    read(state, writeGlbGrid(8, 2147483647), false);
}
BENCHMARK(BM_GlbHugeCount)->Unit(benchmark::kMillisecond);

} // namespace
