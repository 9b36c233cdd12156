// Sphere generation and normal updates of the indexed face set: the whole-mesh computations and
// the incremental path after a few vertex moves.

#include <zt/shape/IndexFaceSet.h>

#include <benchmark/benchmark.h>

namespace {

void BM_GenerateSphere(benchmark::State& state) {
    const int division = static_cast<int>(state.range(0));
    zt_IndexFaceSet mesh;
    for (auto _ : state) {
        mesh.generateSphere(division, 10.0);
        benchmark::DoNotOptimize(mesh.getVertexNormals().data());
    }
    state.counters["faces"] = mesh.getFaceCount();
    state.SetItemsProcessed(state.iterations() * mesh.getFaceCount());
}
BENCHMARK(BM_GenerateSphere)->Arg(4)->Arg(32)->Arg(128);

// All face and vertex normals from scratch, as the first smooth draw of a flat-built mesh does.
void BM_AllVertexNormals(benchmark::State& state) {
    const int division = static_cast<int>(state.range(0));
    zt_IndexFaceSet source;
    source.generateSphere(division, 10.0);
    std::vector<zt_Vector> points;
    for (int v = 0; v < source.getVertexCount(); ++v)
        points.push_back(source.getVertexPosition(v));
    zt_IndexFaceSet mesh;
    for (auto _ : state) {
        state.PauseTiming();
        mesh.buildMeshFlat(source.getFaceCount(), 3, source.getIndices(), source.getVertexCount(),
                           points, 0);
        state.ResumeTiming();
        mesh.updateVertexNormals();
        benchmark::DoNotOptimize(mesh.getVertexNormals().data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.getFaceCount());
}
BENCHMARK(BM_AllVertexNormals)->Arg(4)->Arg(32)->Arg(128);

// Ten vertices pushed out and back in turn, then the smooth update, as a per-frame deformation.
void BM_MovedVertexNormals(benchmark::State& state) {
    const int division = static_cast<int>(state.range(0));
    zt_IndexFaceSet mesh;
    mesh.generateSphere(division, 10.0);
    const int vertices = mesh.getVertexCount();
    bool out = false;
    for (auto _ : state) {
        out = !out;
        for (int i = 0; i < 10; ++i) {
            const int v = (i * 7919) % vertices;
            zt_Vector p = mesh.getVertexPosition(v);
            p *= out ? 1.01 : 1.0 / 1.01;
            mesh.setVertexPosition(v, p);
        }
        mesh.updateVertexNormals();
        benchmark::DoNotOptimize(mesh.getVertexNormals().data());
    }
}
BENCHMARK(BM_MovedVertexNormals)->Arg(4)->Arg(32)->Arg(128);

} // namespace
