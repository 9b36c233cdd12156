// The engine's cost per model: the game's scene (amber sphere, brown ground, the parallel light,
// the camera at (0, 100, 400) looking at the origin) with its ten blocks replaced by N small
// blocks (4 x 4 x 4, one shared mesh, spread over the ground so that few pixels are drawn), at
// 800 x 600, for N = 10, 100, 1,000 and 5,000. Each size is drawn through the engine in array and
// in immediate mode and through a bare FLTK GL window that draws the same meshes from prebuilt
// client arrays with one material set per model, in interleaved one-second slices. A second
// series gives every block a material of its own. Prints frames per second, processor time per
// frame, the ratios to bare GL (the median over rounds of each slice against the bare slice
// beside it) and the engine's extra processor time per model.
//   bench_RenderModels [one-second slices per side and size, default 5]
//   (needs DISPLAY; LP_NUM_THREADS=1 steadies it)
#include "FrameSlices.h"
#include <zt/material/Material.h>
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int SIZES[] = {10, 100, 1000, 5000};
constexpr double BLOCK_SIZE = 4.0;

// The part of the ground the blocks are spread over, in world units.
constexpr double FIELD_LEFT = -400.0;
constexpr double FIELD_WIDTH = 800.0;
constexpr double FIELD_FAR = -600.0;
constexpr double FIELD_DEPTH = 900.0;

// A colour of its own for block i, so that no two neighbours share a material.
zt_Material ownMaterial(int i) {
    zt_Material m = MatGreen;
    m.setAmbientDiffuse(0.2 + 0.1 * (i % 7), 0.2 + 0.1 * (i / 7 % 7), 0.2 + 0.1 * (i / 49 % 7));
    return m;
}

// The game's scene with `count` small blocks of one shared mesh in place of its ten.
struct ManyModelScene : GameStage {
    zt_IndexFaceSet blockMesh;
    std::deque<zt_Model> blocks;

    ManyModelScene(int count, bool ownMaterials) {
        blockMesh.generateBlock(BLOCK_SIZE, BLOCK_SIZE, BLOCK_SIZE);
        const int side = int(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i < count; ++i) {
            zt_Model& block = blocks.emplace_back(&blockMesh);
            block.setSmoothShading(true);
            block.glMoveTo(FIELD_LEFT + (i % side + 0.5) * FIELD_WIDTH / side, BLOCK_SIZE / 2.0,
                           FIELD_FAR + (i / side + 0.5) * FIELD_DEPTH / side);
            block.setMaterial(ownMaterials ? ownMaterial(i) : MatGreen);
            scene.addModel(&block);
        }
    }
};

// One model as GL takes it: its mesh, place and material.
struct BareModel {
    const BareMesh* mesh;
    float x, y, z;
    BareMaterial material;
};

// The same picture with plain GL: state set once per context, arrays built before the run and
// handed over only when the mesh changes from one model to the next.
class BareWindow : public Fl_Gl_Window {
public:
    explicit BareWindow(ManyModelScene& many)
        : Fl_Gl_Window(0, 0, WIDTH, HEIGHT, "bare"), ball(bareOf(many.ball)),
          ground(bareOf(many.groundMesh)), block(bareOf(many.blockMesh)) {
        add(ball, many.sphere);
        add(ground, many.ground);
        for (const zt_Model& b : many.blocks)
            add(block, b);
    }
    int frames = 0;

protected:
    void draw() override {
        if (!valid()) setUpBareScene(WIDTH, HEIGHT);
        beginBareFrame();
        const BareMesh* current = nullptr;
        for (const BareModel& m : models) {
            drawBareModel(*m.mesh, m.material, m.x, m.y, m.z, m.mesh != current);
            current = m.mesh;
        }
        ++frames;
    }

private:
    void add(const BareMesh& mesh, const zt_Model& model) {
        const zt_HVector p = model.getPosition();
        models.push_back({&mesh, float(p.x), float(p.y), float(p.z),
                          BareMaterial(*model.getInheritedMaterial())});
    }

    BareMesh ball;
    BareMesh ground;
    BareMesh block;
    std::vector<BareModel> models;
};

Figures runBare(ManyModelScene& many, double seconds) {
    Fl_Window top(WIDTH, HEIGHT, "bare GL");
    auto* gl = new BareWindow(many);
    top.end();
    return measure(top, *gl, gl->frames, seconds);
}

// The three sides of one size and series, a slice each per round.
struct Sides {
    std::vector<Figures> bare, arrays, immediate;
};

void printSeries(const char* title, const std::vector<Sides>& series) {
    std::printf("\n%s\n", title);
    std::printf("%7s  %21s  %21s  %21s  %15s\n", "models", "bare GL", "engine, array mode",
                "engine, immediate", "extra CPU");
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Figures bare = median(series[i].bare);
        const Figures arrays = median(series[i].arrays);
        const Figures immediate = median(series[i].immediate);
        std::printf(
            "%7d  %7.1f f/s %7.2f ms  %7.3f x  %7.2f ms  %7.3f x  %7.2f ms  %7.2f us/model\n",
            SIZES[i], bare.fps, bare.cpuMsPerFrame, medianRatio(series[i].arrays, series[i].bare),
            arrays.cpuMsPerFrame, medianRatio(series[i].immediate, series[i].bare),
            immediate.cpuMsPerFrame,
            (arrays.cpuMsPerFrame - bare.cpuMsPerFrame) * 1000.0 / SIZES[i]);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_RenderModels: needs DISPLAY (an X server or Xvfb)\n");
        return 1;
    }
    initPresetMaterials();
    std::deque<ManyModelScene> shared, own;
    for (int count : SIZES) {
        shared.emplace_back(count, false);
        own.emplace_back(count, true);
    }
    const std::size_t sizes = shared.size();
    std::vector<Sides> sharedRuns(sizes), ownRuns(sizes);
    // Interleaved one-second slices, so that a busy moment of the machine hits every side.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sizes; ++i) {
            for (auto* pass : {&shared, &own}) {
                ManyModelScene& many = (*pass)[i];
                Sides& sides = pass == &shared ? sharedRuns[i] : ownRuns[i];
                sides.bare.push_back(runBare(many, 1.0));
                sides.arrays.push_back(runEngine(many.scene, true, WIDTH, HEIGHT, 1.0));
                sides.immediate.push_back(runEngine(many.scene, false, WIDTH, HEIGHT, 1.0));
            }
        }
    }
    std::printf("800 x 600, median of %d one-second slices each, LP_NUM_THREADS=%s\n", rounds,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
    std::printf("(frames per second and processor time per frame; the engine's frame rate as a "
                "ratio of bare GL's, median of the slice pairs; extra processor time per model "
                "in array mode)\n");
    printSeries("Blocks sharing one material", sharedRuns);
    printSeries("Every block with a material of its own", ownRuns);
    return 0;
}
