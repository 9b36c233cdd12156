#pragma once
// The scene a window draws: the display link's lists, camera and projection, plus the
// background colour, the blending switch and the fog settings.

#include <zt/material/Color.h>
#include <zt/scene/DisplayLink.h>

// Fog kinds; FOG_NONE draws without fog.
enum zt_FogMode : int {
    FOG_LINEAR = 0,
    FOG_EXP = 1,
    FOG_EXP2 = 2,
    FOG_NONE = 3,
};

// Fog quality hints as OpenGL takes them.
enum zt_FogHint : int {
    FOG_HINT_FASTEST = 0,
    FOG_HINT_NICEST = 1,
    FOG_HINT_DONT_CARE = 2,
};

// Fog settings with a change flag that the engine clears when it applies them.
class zt_Fog {
public:
    // No fog, hint "don't care", range 1..5, density 0.35, grey 0.5; marked changed.
    zt_Fog();
    virtual ~zt_Fog();

    // Each setter marks the fog changed.
    void setFogMode(int mode);
    void setFogHint(int hint);
    // Linear fog range, distances from the eye.
    void setFogRange(double start, double end);
    // Density of the exponential kinds.
    void setFogDensity(double density);
    // False (reported by zt_Color, nothing changed) for an out-of-range component.
    bool setFogColor(const zt_Color& color);
    // The change flag; reading it clears it.
    bool fogChanged();

    int getFogMode() const { return mode; }
    int getFogHint() const { return hint; }
    double getFogStart() const { return start; }
    double getFogEnd() const { return end; }
    double getFogDensity() const { return density; }
    const zt_Color& getFogColor() const { return color; }

private:
    int mode = FOG_NONE;
    int hint = FOG_HINT_DONT_CARE;
    double start = 1.0;
    double end = 5.0;
    double density = 0.35;
    zt_Color color;
    bool changed = true;
};

class zt_Scene : public zt_DisplayLink, public zt_Fog {
public:
    // Black background, blending off, no fog.
    zt_Scene();
    virtual ~zt_Scene();

    // (r, g, b, 1), components 0..1; false (reported by zt_Color, unchanged) when out of range.
    bool setBackgroundColor(double r, double g, double b);
    // All four components, same test.
    bool setBackgroundColor(const zt_Color& color);
    zt_Color getBackgroundColor() const { return background; }
    // Whether the engine enables OpenGL blending.
    void setBlending(bool on) { blending = on; }
    bool getBlending() const { return blending; }

private:
    zt_Color background;
    bool blending = false;
};
