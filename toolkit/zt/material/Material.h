#pragma once
// OpenGL-style surface material (ambient, diffuse, emission and specular colours, one shared
// alpha, a shininess) and the process-wide preset materials.

#include <zt/base/BaseObject.h>
#include <zt/material/Color.h>

// Largest accepted shininess (the OpenGL specular exponent limit).
constexpr float ZT_MATERIAL_MAX_SHININESS = 128.0f;

class zt_Material : public zt_BaseObject {
public:
    // The default material: alpha 1, ambient 0.3 grey, diffuse and emission black, specular
    // 0.2 grey, shininess 17.
    zt_Material();
    zt_Material(const zt_Material& other);
    zt_Material& operator=(const zt_Material& other);
    virtual ~zt_Material();

    // Back to the default material.
    void init();

    // Alpha in 0..1, also given to all four colours; out of range: "Alpha Value Error.".
    bool setAlpha(double alpha);
    // Colour setters keep the material's alpha; a bad component is reported by zt_Color::init.
    bool setAmbient(double r, double g, double b) { return ambient.init(r, g, b, alpha); }
    bool setAmbient(const zt_Color& c) { return setAmbient(c.getR(), c.getG(), c.getB()); }
    bool setDiffuse(double r, double g, double b) { return diffuse.init(r, g, b, alpha); }
    bool setDiffuse(const zt_Color& c) { return setDiffuse(c.getR(), c.getG(), c.getB()); }
    bool setEmission(double r, double g, double b) { return emission.init(r, g, b, alpha); }
    bool setEmission(const zt_Color& c) { return setEmission(c.getR(), c.getG(), c.getB()); }
    bool setSpecular(double r, double g, double b) { return specular.init(r, g, b, alpha); }
    bool setSpecular(const zt_Color& c) { return setSpecular(c.getR(), c.getG(), c.getB()); }
    // Ambient and diffuse both; each is tested and set on its own, as two separate calls would.
    bool setAmbientDiffuse(double r, double g, double b);
    bool setAmbientDiffuse(const zt_Color& c) {
        return setAmbientDiffuse(c.getR(), c.getG(), c.getB());
    }
    // Shininess in 0..128; out of range: "Shininess Value Error.".
    bool setShininess(double shininess);

    float getAlpha() const { return alpha; }
    zt_Color* getAmbient() { return &ambient; }
    const zt_Color* getAmbient() const { return &ambient; }
    zt_Color* getDiffuse() { return &diffuse; }
    const zt_Color* getDiffuse() const { return &diffuse; }
    zt_Color* getEmission() { return &emission; }
    const zt_Color* getEmission() const { return &emission; }
    zt_Color* getSpecular() { return &specular; }
    const zt_Color* getSpecular() const { return &specular; }
    float getShininess() const { return shininess; }

    // Alpha, shininess and all four colours agree within the colour tolerance.
    bool operator==(const zt_Material& other) const;
    bool operator!=(const zt_Material& other) const { return !(*this == other); }

    // Writes the material as lines of plain messages to the error service, each line indented
    // by tabCount tabs; a non-empty tag names it.
    void Print(int tabCount = 0, const char* tag = "") const;

private:
    float alpha;
    zt_Color ambient;
    zt_Color diffuse;
    zt_Color emission;
    zt_Color specular;
    float shininess;
};

// Always the default material; stands in for palette lookups that miss.
extern const zt_Material MatDefault;

// The preset materials. They hold the default material until initPresetMaterials() runs.
extern zt_Material MatGlossyTeal, MatMatteGrey, MatCopperTone, MatJadeTone, MatDeepBlueTone,
    MatGoldTone, MatLeafTone, MatIvoryTone, MatMauveTone, MatSkyTone, MatLemonTone, MatRubyTone,
    MatEmeraldTone, MatRed, MatPink, MatDarkRed, MatOrange, MatTan, MatBrown, MatAmber, MatCream,
    MatOlive, MatGreen, MatLime, MatCyan, MatPaleCyan, MatBlue, MatPeriwinkle, MatDarkGreen,
    MatNavy, MatDarkPurple, MatViolet, MatMagenta, MatLavender, MatRose, MatWhite, MatGrey,
    MatDarkGrey, MatBlack, MatNull;

constexpr int ZT_PRESET_MATERIAL_COUNT = 40;

// Resets every preset to its built-in values; calling it again restores them.
void initPresetMaterials();
// The preset at index (in the order initPresetMaterials sets them), or null outside 0..39.
zt_Material* presetMaterial(int index);
// Its name as written in code ("MatAmber"), or null outside 0..39.
const char* presetMaterialName(int index);
