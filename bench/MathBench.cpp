// Costs of the transform math that runs per model and frame: a 4x4 product, the general
// inverse and a focus with its angle re-derivation.

#include <zt/math/MatrixAdmin.h>

#include <benchmark/benchmark.h>

namespace {

// Builds a fixed translation, rotation and uneven scale whose determinant is 2 x 0.5 x 3 = 3, so
// the matrix can be inverted but is not rigid.
zt_GeneralMatrix sampleMatrix() {
    zt_GeneralMatrix turn;
    turn.makeEuler(0.3, -0.7, 1.1);
    zt_GeneralMatrix move;
    move.makeTrans(1, -2, 3);
    zt_GeneralMatrix scale;
    scale.makeScale(2, 0.5, 3);
    return move * turn * scale;
}

void matrixProduct(benchmark::State& state) {
    const zt_GeneralMatrix a = sampleMatrix();
    zt_GeneralMatrix b = a.getInverse();
    for (auto _ : state) {
        // Makes the compiler treat b as unknown on each pass; otherwise the constant product could
        // be computed once outside the loop.
        benchmark::DoNotOptimize(b);
        zt_GeneralMatrix product = a * b;
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(matrixProduct);

void generalInverse(benchmark::State& state) {
    const zt_GeneralMatrix a = sampleMatrix();
    for (auto _ : state) {
        // inverse() works in place, so each pass starts from a fresh copy; the copy is part of the
        // measured time.
        zt_GeneralMatrix m = a;
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(m.inverse());
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(generalInverse);

void rigidInverse(benchmark::State& state) {
    zt_OrthoMatrix a;
    a.makeEuler(0.3, -0.7, 1.1);
    for (auto _ : state) {
        zt_OrthoMatrix m = a;
        benchmark::DoNotOptimize(m);
        m.inverse();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(rigidInverse);

void glFocus(benchmark::State& state) {
    zt_MatrixAdmin camera;
    camera.glMoveTo(0, 100, 400);
    double x = 0.0;
    for (auto _ : state) {
        // Moves the target by 0.001 per pass and wraps from just above 10 to -10, about 20,000
        // passes per sweep, so consecutive calls never get the same point.
        x = x > 10.0 ? -10.0 : x + 0.001;
        benchmark::DoNotOptimize(camera.glFocus(x, 0, 0));
    }
}
BENCHMARK(glFocus);

} // namespace
