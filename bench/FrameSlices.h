#pragma once
// Frame-rate measurement shared by the render harnesses: one GL window shown, settled and redrawn
// back to back for a slice of time, the toolkit's widget counting its frames, and the median of
// interleaved slices.

#include <zt/app/Window.h>
#include <zt/material/Material.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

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
