// Cost of the game's block contact test: its radius-10 sphere against one 30 x 60 x 30 block at
// (-40, 0, -50), resting on the block, falling 12 units onto it, and passing far from it as most
// of the ten blocks are in a frame. Each iteration is one testMovingSphere call.
#include <zt/util/ContactBox.h>

#include <zt/scene/Model.h>

#include <benchmark/benchmark.h>

namespace {

constexpr double RADIUS = 10.0;

struct Block {
    Block() {
        box.setSize(30, 60, 30);
        model.glMoveTo(-40, 0, -50);
        box.setModel(&model);
    }
    zt_Model model;
    ztut_ContactBox box;
};

void contact(benchmark::State& state, const zt_Vector& position, const zt_Vector& motion,
             bool touches) {
    Block block;
    zt_Vector push;
    if (block.box.testMovingSphere(position, RADIUS, motion, push) != touches) {
        state.SkipWithError("the case does not give the contact it names");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(block.box.testMovingSphere(position, RADIUS, motion, push));
        benchmark::DoNotOptimize(push);
    }
    state.SetItemsProcessed(state.iterations());
}

// Standing on the top face: one short motion, one sample, a contact.
void BM_ContactResting(benchmark::State& state) {
    contact(state, zt_Vector(-40, 40.2, -50), zt_Vector(0, -0.5, 0), true);
}
BENCHMARK(BM_ContactResting);

// Falling 12 units onto the top face: samples every unit until the ninth touches.
void BM_ContactFalling(benchmark::State& state) {
    contact(state, zt_Vector(-40, 48, -50), zt_Vector(0, -12, 0), true);
}
BENCHMARK(BM_ContactFalling);

// Steering 3 units past a block 100 units away: a sample every unit, no contact.
void BM_ContactMissing(benchmark::State& state) {
    contact(state, zt_Vector(60, 0, 0), zt_Vector(3, 0, 0), false);
}
BENCHMARK(BM_ContactMissing);

} // namespace
