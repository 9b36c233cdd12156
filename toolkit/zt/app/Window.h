#pragma once
// The toolkit's OpenGL widget: an FLTK GL window that draws one frame whenever FLTK asks it to,
// with a redraw request for the frame loop and hooks around its GL set-up and its drawing.

#include <zt/base/BaseObject.h>
#include <zt/render/GraphicsEngine.h>

#include <FL/Fl_Gl_Window.H>

class zt_DisplayLink;

class zt_Window : public Fl_Gl_Window, public zt_BaseObject {
public:
    // Rectangle in pixels relative to the top-level window.
    zt_Window(int x, int y, int width, int height, const char* label);
    // Deletes every GL texture the engines made (with this widget's context current when it is
    // shown), then the engine and the FLTK window go.
    ~zt_Window() override;

    // Shows the widget and makes its GL context, whose largest texture side becomes the limit
    // of the picture readers (zt_TextureDraw::adoptTextureLimit).
    void show() override;

    // Records the rectangle (pixels, relative to the top-level window), gives the engine the new
    // size and resizes the widget.
    void resizeWindow(int x, int y, int width, int height);
    // With paced true, marks the widget to be drawn at the next event processing; returns false
    // and does nothing when the widget is not inside a window.
    bool requestDraw(bool paced);
    // Makes the GL context of the shown widget now rather than at its first draw; false when
    // none could be made, or the one made answers no GL version.
    bool makeContext();
    // The scene drawn from now on (not owned; null draws black).
    void setScene(zt_DisplayLink* newScene) { engine.setScene(newScene); }
    zt_DisplayLink* getScene() const { return engine.getScene(); }
    // The engine that draws the scene.
    zt_GraphicsEngine& getEngine() { return engine; }

    // Live input queries, as of the last event this program processed. With insideOnly true and
    // the system cursor not over the widget right now, each answers "up" (positions -1).
    // Whether the character key (its lower-case character, 32 for Space) is down.
    bool keyDown(int key, bool insideOnly) const;
    // Whether the named key (a zt_NamedKey code) is down; false for codes outside 0..31.
    bool namedKeyDown(int code, bool insideOnly) const;
    // Whether mouse button 0 left, 1 middle or 2 right was down at the last mouse event.
    bool mouseButtonDown(int button, bool insideOnly) const;
    // Pointer position of the last mouse event in pixels from the widget's top-left corner,
    // x right and y down; (-1, -1) before any mouse event.
    void mousePosition(int& x, int& y, bool insideOnly) const;
    // Wheel notches turned over this program's windows since the last call, positive towards
    // the user; then 0.
    int takeWheelDelta();
    // Whether the system cursor is inside the recorded rectangle right now.
    bool mouseInside() const;

    // The rectangle as last set through the constructor or resizeWindow, in pixels.
    int recordedX() const { return rectX; }
    int recordedY() const { return rectY; }
    int recordedWidth() const { return rectWidth; }
    int recordedHeight() const { return rectHeight; }
    // Whether a draw has completed since construction, and how many have.
    bool wasDrawn() const { return framesDrawn > 0; }
    long drawCount() const { return framesDrawn; }

protected:
    // Called by FLTK with this widget's GL context current; FLTK swaps the buffers afterwards.
    void draw() override;

    // Run before and after the GL set-up of a new context.
    virtual void beforeInitGL() {}
    virtual void afterInitGL() {}
    // Run before and after each frame is drawn, with the buffers not yet swapped.
    virtual void beforeFrame() {}
    virtual void afterFrame() {}

private:
    zt_GraphicsEngine engine;
    int rectX;
    int rectY;
    int rectWidth;
    int rectHeight;
    long framesDrawn = 0;
};
