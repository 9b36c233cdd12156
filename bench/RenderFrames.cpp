// Draws the game's scene (amber sphere, brown ground, ten green blocks, the game window's
// parallel light, the camera at (0, 100, 400) looking at the origin) in an 800 x 600 window as
// fast as frames come, through the toolkit's engine in array mode and in immediate mode, and
// beside it through a bare FLTK GL window that draws the same meshes from prebuilt vertex arrays
// with its state set once (the same per-pixel state as the engine's). Prints frames per second,
// processor time per frame and the ratio (the median of each slice against the bare slice beside
// it).
//   bench_RenderFrames [seconds per side, default 5]   (needs DISPLAY; LP_NUM_THREADS=1 steadies)
#include "FrameSlices.h"
#include <zt/app/Window.h>
#include <zt/material/Material.h>
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int BLOCKS = 10;

// The game's scene as the game builds it: its stage and ten blocks of their own meshes.
struct GameScene : GameStage {
    zt_IndexFaceSet blockMesh[BLOCKS];
    zt_Model blocks[BLOCKS];

    GameScene() {
        for (int i = 0; i < BLOCKS; ++i) {
            blockMesh[i].generateBlock(30.0, 60.0, 30.0);
            blocks[i].setShape(&blockMesh[i]);
            blocks[i].setSmoothShading(true);
            blocks[i].glMoveTo(60.0 * i - 100.0, 0.0, -50.0);
            blocks[i].setMaterial(MatGreen);
            scene.addModel(&blocks[i]);
        }
    }
};

// One model as GL takes it: its own mesh, place and material.
struct BareModel {
    BareMesh mesh;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    BareMaterial material;
};

BareModel bareOf(zt_IndexFaceSet& mesh, const zt_Model& model) {
    const zt_HVector p = model.getPosition();
    return BareModel{bareOf(mesh), float(p.x), float(p.y), float(p.z),
                     BareMaterial(*model.getInheritedMaterial())};
}

// The same picture with plain GL: state set once per context, arrays built before the run.
class BareWindow : public Fl_Gl_Window {
public:
    BareWindow(std::vector<BareModel> models)
        : Fl_Gl_Window(0, 0, WIDTH, HEIGHT, "bare"), models(std::move(models)) {}
    int frames = 0;

protected:
    void draw() override {
        if (!valid()) setUpBareScene(WIDTH, HEIGHT);
        beginBareFrame();
        for (const BareModel& m : models)
            drawBareModel(m.mesh, m.material, m.x, m.y, m.z, true);
        ++frames;
    }

private:
    std::vector<BareModel> models;
};

Figures runBare(GameScene& game, double seconds) {
    std::vector<BareModel> models;
    models.push_back(bareOf(game.ball, game.sphere));
    models.push_back(bareOf(game.groundMesh, game.ground));
    for (int i = 0; i < BLOCKS; ++i)
        models.push_back(bareOf(game.blockMesh[i], game.blocks[i]));
    Fl_Window top(WIDTH, HEIGHT, "bare GL");
    auto* gl = new BareWindow(std::move(models));
    top.end();
    return measure(top, *gl, gl->frames, seconds);
}

void print(const char* name, const std::vector<Figures>& runs,
           const std::vector<Figures>& bareRuns) {
    const Figures f = median(runs);
    std::printf("%-22s %9.1f frames/s %8.3f ms CPU/frame   %.3f x bare\n", name, f.fps,
                f.cpuMsPerFrame, medianRatio(runs, bareRuns));
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_RenderFrames: needs DISPLAY (an X server or Xvfb)\n");
        return 1;
    }
    GameScene game;
    // Interleaved one-second slices, so that a busy moment of the machine hits every side.
    const int rounds = std::max(1, int(seconds + 0.5));
    std::vector<Figures> bareRuns, arrayRuns, immediateRuns;
    for (int i = 0; i < rounds; ++i) {
        bareRuns.push_back(runBare(game, 1.0));
        arrayRuns.push_back(runEngine(game.scene, true, WIDTH, HEIGHT, 1.0));
        immediateRuns.push_back(runEngine(game.scene, false, WIDTH, HEIGHT, 1.0));
    }
    std::printf("800 x 600, median of %d one-second slices each, LP_NUM_THREADS=%s; ratios are "
                "the median of the slices against the bare slice beside them\n",
                rounds, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
    print("bare GL arrays", bareRuns, bareRuns);
    print("zt engine, array mode", arrayRuns, bareRuns);
    print("zt engine, immediate", immediateRuns, bareRuns);
    return 0;
}
