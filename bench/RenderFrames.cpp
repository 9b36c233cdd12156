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

// The game's scene as the game builds it.
struct GameScene {
    zt_Scene scene;
    zt_IndexFaceSet ball;
    zt_IndexFaceSet groundMesh;
    zt_IndexFaceSet blockMesh[BLOCKS];
    zt_Model sphere{&ball};
    zt_Model ground{&groundMesh};
    zt_Model blocks[BLOCKS];
    zt_Light light{LIGHT_PARALLEL};
    zt_Model lightModel{&light};
    zt_Model camera;

    GameScene() {
        initPresetMaterials();
        ball.generateSphere(4, 10.0);
        sphere.setSmoothShading(true);
        sphere.setMaterial(MatAmber);
        sphere.glMoveTo(0.0, 0.0, 0.0);
        scene.addModel(&sphere);
        groundMesh.generateBlock(1000.0, 1.0, 1000.0);
        ground.setSmoothShading(true);
        ground.glMoveTo(0.0, -0.5, 0.0);
        ground.setMaterial(MatBrown);
        scene.addModel(&ground);
        for (int i = 0; i < BLOCKS; ++i) {
            blockMesh[i].generateBlock(30.0, 60.0, 30.0);
            blocks[i].setShape(&blockMesh[i]);
            blocks[i].setSmoothShading(true);
            blocks[i].glMoveTo(60.0 * i - 100.0, 0.0, -50.0);
            blocks[i].setMaterial(MatGreen);
            scene.addModel(&blocks[i]);
        }
        lightModel.setMaterial(MatWhite);
        lightModel.getMaterial()->setAmbientDiffuse(1.0, 1.0, 1.0);
        lightModel.glFocus(-1.0, -1.0, -1.0);
        scene.addModel(&lightModel);
        scene.setBlending(true);
        scene.setBackgroundColor(0.2, 0.3, 0.5);
        camera.glMoveTo(0.0, 100.0, 400.0);
        camera.glFocus(0.0, 0.0, 0.0);
        scene.setCamera(&camera);
    }
};

Figures runToolkit(GameScene& game, bool arrayMode, double seconds) {
    Fl_Window top(WIDTH, HEIGHT, "zt engine");
    auto* gl = new CountingWindow(0, 0, WIDTH, HEIGHT, "zt");
    top.end();
    gl->setScene(&game.scene);
    gl->getEngine().setArrayMode(arrayMode);
    return measure(top, *gl, gl->frames, seconds);
}

// One mesh as GL takes it, with its place and material.
struct BareMesh {
    std::vector<zt_FVector> positions;
    std::vector<zt_FVector> normals;
    std::vector<int32_t> indices;
    GLenum primitive = GL_TRIANGLES;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    BareMaterial material;
};

BareMesh bareOf(zt_IndexFaceSet& mesh, const zt_Model& model) {
    mesh.updateVertexNormals();
    const zt_HVector p = model.getPosition();
    const GLenum primitive = mesh.getFaceType() == FACE_QUAD ? GL_QUADS : GL_TRIANGLES;
    return BareMesh{mesh.getPositions(), mesh.getVertexNormals(),
                    mesh.getIndices(),   primitive,
                    float(p.x),          float(p.y),
                    float(p.z),          BareMaterial(*model.getInheritedMaterial())};
}

// The same picture with plain GL: state set once per context, arrays built before the run.
class BareWindow : public Fl_Gl_Window {
public:
    BareWindow(std::vector<BareMesh> meshes)
        : Fl_Gl_Window(0, 0, WIDTH, HEIGHT, "bare"), meshes(std::move(meshes)) {}
    int frames = 0;

protected:
    void draw() override {
        if (!valid()) setUpBareScene(WIDTH, HEIGHT);
        beginBareFrame();
        for (const BareMesh& m : meshes) {
            glPushMatrix();
            glTranslatef(m.x, m.y, m.z);
            glMaterialfv(GL_FRONT, GL_AMBIENT, m.material.ambient);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, m.material.diffuse);
            glMaterialfv(GL_FRONT, GL_SPECULAR, m.material.specular);
            glMaterialfv(GL_FRONT, GL_EMISSION, m.material.emission);
            glMaterialf(GL_FRONT, GL_SHININESS, m.material.shininess);
            glVertexPointer(3, GL_FLOAT, 0, m.positions.data());
            glNormalPointer(GL_FLOAT, 0, m.normals.data());
            glDrawElements(m.primitive, GLsizei(m.indices.size()), GL_UNSIGNED_INT,
                           m.indices.data());
            glPopMatrix();
        }
        ++frames;
    }

private:
    std::vector<BareMesh> meshes;
};

Figures runBare(GameScene& game, double seconds) {
    std::vector<BareMesh> meshes;
    meshes.push_back(bareOf(game.ball, game.sphere));
    meshes.push_back(bareOf(game.groundMesh, game.ground));
    for (int i = 0; i < BLOCKS; ++i)
        meshes.push_back(bareOf(game.blockMesh[i], game.blocks[i]));
    Fl_Window top(WIDTH, HEIGHT, "bare GL");
    auto* gl = new BareWindow(std::move(meshes));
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
        arrayRuns.push_back(runToolkit(game, true, 1.0));
        immediateRuns.push_back(runToolkit(game, false, 1.0));
    }
    std::printf("800 x 600, median of %d one-second slices each, LP_NUM_THREADS=%s; ratios are "
                "the median of the slices against the bare slice beside them\n",
                rounds, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
    print("bare GL arrays", bareRuns, bareRuns);
    print("zt engine, array mode", arrayRuns, bareRuns);
    print("zt engine, immediate", immediateRuns, bareRuns);
    return 0;
}
