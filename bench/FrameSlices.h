#pragma once
// Frame-rate measurement shared by the render harnesses: one GL window shown, settled and redrawn
// back to back for a slice of time, the toolkit's widget counting its frames, and the median of
// interleaved slices.

#include <zt/app/Window.h>
#include <zt/material/Material.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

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
