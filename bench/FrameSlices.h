#pragma once
// What the render harnesses share: the game's sphere, ground, light and camera that both scenes
// start from; frame-rate measurement (one GL window shown, settled and redrawn back to back for a
// slice of time, the toolkit's widget counting its frames, the median of interleaved slices); and
// the bare GL side's scene state, meshes and per-model draw.

#include <zt/app/Window.h>
#include <zt/material/Material.h>
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

// The game's scene without its blocks, as the game builds it: the amber sphere, the brown ground,
// the game window's parallel light, the camera at (0, 100, 400) looking at the origin. The
// harnesses add their blocks.
struct GameStage {
    zt_Scene scene;
    zt_IndexFaceSet ball;
    zt_IndexFaceSet groundMesh;
    zt_Model sphere{&ball};
    zt_Model ground{&groundMesh};
    zt_Light light{LIGHT_PARALLEL};
    zt_Model lightModel{&light};
    zt_Model camera;

    GameStage() {
        initPresetMaterials();
        ball.generateSphere(4, 10.0);
        sphere.setSmoothShading(true);
        sphere.setMaterial(MatAmber);
        scene.addModel(&sphere);
        groundMesh.generateBlock(1000.0, 1.0, 1000.0);
        ground.setSmoothShading(true);
        ground.glMoveTo(0.0, -0.5, 0.0);
        ground.setMaterial(MatBrown);
        scene.addModel(&ground);
        // The light model goes into the light list, wherever the models come.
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
    GameStage(const GameStage&) = delete;
    GameStage& operator=(const GameStage&) = delete;
};

// The bare GL side's state, set once per context: the engine's view of the game's scene, with the
// per-pixel work the scene asks of the engine (blending, alpha test and polygon offset), so that
// both sides pay for the same pixels.
inline void setUpBareScene(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, double(width) / height, 1.0, 6000.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.01f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
}

// The bare GL side's frame start: cleared, the game's camera, the parallel light.
inline void beginBareFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 100.0, 400.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    const GLfloat towardsLight[4] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsLight);
}

struct Figures {
    double fps = 0.0;
    double cpuMsPerFrame = 0.0;
};

// Shows the GL window, lets it settle, then redraws it back to back for `seconds`.
inline Figures measure(Fl_Window& top, Fl_Gl_Window& gl, const int& frames, double seconds) {
    top.show();
    gl.show();
    const auto settleEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < settleEnd) {
        gl.redraw();
        Fl::check();
    }
    const int startFrames = frames;
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        gl.redraw();
        Fl::check();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const int drawn = frames - startFrames;
    top.hide();
    Fl::check();
    Figures f;
    if (drawn > 0) {
        f.fps = drawn / wall;
        f.cpuMsPerFrame = cpu * 1000.0 / drawn;
    }
    return f;
}

// The toolkit's widget, counting its frames.
class CountingWindow : public zt_Window {
public:
    using zt_Window::zt_Window;
    int frames = 0;

protected:
    void afterFrame() override { ++frames; }
};

// The slice with the median frame rate.
inline Figures median(std::vector<Figures> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.fps < b.fps; });
    return runs[runs.size() / 2];
}

// The median of the ratios of slices taken side by side, which a slow drift of the machine's load
// moves less than the ratio of the two medians.
inline double medianRatio(const std::vector<Figures>& side, const std::vector<Figures>& bare) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < side.size() && i < bare.size(); ++i)
        if (bare[i].fps > 0.0) ratios.push_back(side[i].fps / bare[i].fps);
    if (ratios.empty()) return 0.0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// A material's front colours and shininess as glMaterialfv takes them.
struct BareMaterial {
    float ambient[4], diffuse[4], specular[4], emission[4];
    float shininess = 0.0f;

    explicit BareMaterial(const zt_Material& m) {
        copy(ambient, *m.getAmbient());
        copy(diffuse, *m.getDiffuse());
        copy(specular, *m.getSpecular());
        copy(emission, *m.getEmission());
        shininess = m.getShininess();
    }

private:
    static void copy(float* to, const zt_Color& c) {
        to[0] = c.getR();
        to[1] = c.getG();
        to[2] = c.getB();
        to[3] = c.getA();
    }
};

// One mesh as GL takes it.
struct BareMesh {
    std::vector<zt_FVector> positions;
    std::vector<zt_FVector> normals;
    std::vector<int32_t> indices;
    GLenum primitive = GL_TRIANGLES;
};

inline BareMesh bareOf(zt_IndexFaceSet& mesh) {
    mesh.updateVertexNormals();
    const GLenum primitive = mesh.getFaceType() == FACE_QUAD ? GL_QUADS : GL_TRIANGLES;
    return BareMesh{mesh.getPositions(), mesh.getVertexNormals(), mesh.getIndices(), primitive};
}

// One model as the bare side draws it: its place, its material, its mesh's arrays (pointed at
// only when `pointAtMesh`, since a run of models of one mesh needs them set once).
inline void drawBareModel(const BareMesh& mesh, const BareMaterial& material, float x, float y,
                          float z, bool pointAtMesh) {
    glPushMatrix();
    glTranslatef(x, y, z);
    glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, material.emission);
    glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
    if (pointAtMesh) {
        glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
    }
    glDrawElements(mesh.primitive, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT,
                   mesh.indices.data());
    glPopMatrix();
}

// The engine's side: the scene through the toolkit's widget, in array or immediate mode.
inline Figures runEngine(zt_DisplayLink& scene, bool arrayMode, int width, int height,
                         double seconds) {
    Fl_Window top(width, height, "zt engine");
    auto* gl = new CountingWindow(0, 0, width, height, "zt");
    top.end();
    gl->setScene(&scene);
    gl->getEngine().setArrayMode(arrayMode);
    return measure(top, *gl, gl->frames, seconds);
}
