/*
 * Keeps a surface description of four colours, an overall alpha and a shininess, checks values
 * before storing them, and prints them as indented text. It also owns the global preset materials,
 * which start out equal to the default material and get their own values only when
 * initPresetMaterials copies them from a table. The same table serves lookup by index, so its row
 * order is the index order.
 */
#include <zt/material/Material.h>

#include <zt/base/ErrorService.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Narrowing a double beyond the float range is undefined, so such a value is refused first.
bool narrowInRange(double value, float high, float& out) {
    // Written as a negated comparison so that NaN, for which it is false, is refused as well.
    if (!(std::fabs(value) <= FLT_MAX)) return false;
    out = static_cast<float>(value);
    return out >= -ZT_COLOR_TOLERANCE && out <= high + ZT_COLOR_TOLERANCE;
}

// The tolerance is absolute, also for shininess: 17 and 17.001 count as different.
bool near(float x, float y) {
    return std::fabs(x - y) < ZT_COLOR_TOLERANCE;
}

// Deeper indentation than this only makes unreadable output, so it is cut there.
constexpr int PRINT_MAX_TABS = 64;

} // namespace

zt_Material::zt_Material() : zt_BaseObject(TYPE_MATERIAL) {
    init();
}

zt_Material::zt_Material(const zt_Material& other) : zt_Material() {
    *this = other;
}

// Only the values are taken over; the base object part is left alone. Self-assignment is harmless,
// as each init receives its arguments by value before it writes.
zt_Material& zt_Material::operator=(const zt_Material& other) {
    // Copied directly and not through setAlpha, which would overwrite the alpha of all four
    // colours; those may differ from this one when a colour was changed on its own.
    alpha = other.alpha;
    ambient.init(other.ambient.getR(), other.ambient.getG(), other.ambient.getB(),
                 other.ambient.getA());
    diffuse.init(other.diffuse.getR(), other.diffuse.getG(), other.diffuse.getB(),
                 other.diffuse.getA());
    emission.init(other.emission.getR(), other.emission.getG(), other.emission.getB(),
                  other.emission.getA());
    specular.init(other.specular.getR(), other.specular.getG(), other.specular.getB(),
                  other.specular.getA());
    shininess = other.shininess;
    return *this;
}

zt_Material::~zt_Material() = default;

void zt_Material::init() {
    alpha = 1.0f;
    ambient.init(0.3, 0.3, 0.3, 1.0);
    diffuse.init(0.0, 0.0, 0.0, 1.0);
    emission.init(0.0, 0.0, 0.0, 1.0);
    specular.init(0.2, 0.2, 0.2, 1.0);
    shininess = 17.0f;
}

// Sets the overall alpha and that of all four colours together. The range test here is the same
// one zt_Color applies, so once it passes none of the setA calls can refuse, and a refused value
// leaves all five as they were.
bool zt_Material::setAlpha(double value) {
    float a;
    if (!narrowInRange(value, 1.0f, a))
        return reportError("zt_Material", "setAlpha", 1, "Alpha Value Error.");
    alpha = a;
    ambient.setA(a);
    diffuse.setA(a);
    emission.setA(a);
    specular.setA(a);
    return true;
}

bool zt_Material::setAmbientDiffuse(double r, double g, double b) {
    // Both results are stored before they are combined; calling the setters inside the && would
    // skip the diffuse colour whenever the ambient one is refused.
    const bool ambientSet = setAmbient(r, g, b);
    const bool diffuseSet = setDiffuse(r, g, b);
    return ambientSet && diffuseSet;
}

bool zt_Material::setShininess(double value) {
    float s;
    if (!narrowInRange(value, ZT_MATERIAL_MAX_SHININESS, s))
        return reportError("zt_Material", "setShininess", 1, "Shininess Value Error.");
    shininess = s;
    return true;
}

// The colour comparisons include each colour's own alpha, so two materials with equal overall
// alpha can still differ there.
bool zt_Material::operator==(const zt_Material& other) const {
    return near(alpha, other.alpha) && near(shininess, other.shininess) &&
           ambient == other.ambient && diffuse == other.diffuse && emission == other.emission &&
           specular == other.specular;
}

// Sends one message per line. The fields sit one tab deeper than the braces: with tabCount 1, a
// default material gives "Mat = {" after one tab and "alpha = 1;" after two. A negative count
// means no indentation.
void zt_Material::Print(int tabCount, const char* tag) const {
    const std::string indent(tabCount < 0 ? 0 : std::min(tabCount, PRINT_MAX_TABS), '\t');
    // Each format holds the line's label, e.g. "\tamb = (%g, %g, %g, %g);".
    const auto colourLine = [&indent](const char* format, const zt_Color& c) {
        // A component printed with %g takes at most about a dozen characters, so four of them and
        // the label fit easily; snprintf would cut a longer line rather than overrun.
        char line[128];
        std::snprintf(line, sizeof line, format, c.getR(), c.getG(), c.getB(), c.getA());
        reportMessage((indent + line).c_str());
    };
    // A null tag and an empty one both print the form without brackets.
    if (tag && *tag)
        reportMessage((indent + "Mat[" + tag + "] = {").c_str());
    else
        reportMessage((indent + "Mat = {").c_str());
    char line[64];
    std::snprintf(line, sizeof line, "\talpha = %g;", alpha);
    reportMessage((indent + line).c_str());
    colourLine("\tamb = (%g, %g, %g, %g);", ambient);
    colourLine("\tdiff = (%g, %g, %g, %g);", diffuse);
    colourLine("\tspec = (%g, %g, %g, %g);", specular);
    colourLine("\temis = (%g, %g, %g, %g);", emission);
    std::snprintf(line, sizeof line, "\tshini = %g;", shininess);
    reportMessage((indent + line).c_str());
    reportMessage((indent + "}").c_str());
}

// Defined in one place so that they are built in this order: the default first.
const zt_Material MatDefault;
// Each is built with the default values and keeps them until initPresetMaterials runs.
zt_Material MatGlossyTeal, MatMatteGrey, MatCopperTone, MatJadeTone, MatDeepBlueTone, MatGoldTone,
    MatLeafTone, MatIvoryTone, MatMauveTone, MatSkyTone, MatLemonTone, MatRubyTone, MatEmeraldTone,
    MatRed, MatPink, MatDarkRed, MatOrange, MatTan, MatBrown, MatAmber, MatCream, MatOlive,
    MatGreen, MatLime, MatCyan, MatPaleCyan, MatBlue, MatPeriwinkle, MatDarkGreen, MatNavy,
    MatDarkPurple, MatViolet, MatMagenta, MatLavender, MatRose, MatWhite, MatGrey, MatDarkGrey,
    MatBlack, MatNull;

namespace {

// One table row: the global to fill, its name and its values. Alpha and emission have no column,
// because every preset takes them from init: alpha 1 and black emission.
struct PresetValues {
    zt_Material* material;
    const char* name;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
};

// Float literals, so that each value is the float nearest to the decimal.
// clang-format off
const PresetValues PRESETS[ZT_PRESET_MATERIAL_COUNT] = {
    {&MatGlossyTeal, "MatGlossyTeal", {0.1f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, 60},
    {&MatMatteGrey, "MatMatteGrey", {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, {0.01f, 0.01f, 0.01f}, 10},
    {&MatCopperTone, "MatCopperTone", {0.1f, 0.07f, 0.07f}, {0.44f, 0.17f, 0.1f}, {0.6f, 0.39f, 0.1f}, 16},
    {&MatJadeTone, "MatJadeTone", {0.04f, 0.11f, 0.07f}, {0.09f, 0.39f, 0.18f}, {0.08f, 0.67f, 0.1f}, 14},
    {&MatDeepBlueTone, "MatDeepBlueTone", {0.01f, 0.03f, 0.21f}, {0.07f, 0.12f, 0.49f}, {0.53f, 0.52f, 0.91f}, 11},
    {&MatGoldTone, "MatGoldTone", {0.36f, 0.28f, 0.18f}, {0.56f, 0.52f, 0.29f}, {0.72f, 0.45f, 0.4f}, 33},
    {&MatLeafTone, "MatLeafTone", {0.15f, 0.28f, 0.23f}, {0.23f, 0.47f, 0.19f}, {0.37f, 0.68f, 0.28f}, 20},
    {&MatIvoryTone, "MatIvoryTone", {0.32f, 0.29f, 0.18f}, {0.64f, 0.61f, 0.5f}, {0.4f, 0.29f, 0.17f}, 15},
    {&MatMauveTone, "MatMauveTone", {0.21f, 0.09f, 0.23f}, {0.64f, 0.54f, 0.6f}, {0.4f, 0.26f, 0.37f}, 15},
    {&MatSkyTone, "MatSkyTone", {0.01f, 0.22f, 0.4f}, {0.2f, 0.66f, 0.92f}, {0.47f, 0.74f, 0.74f}, 17},
    {&MatLemonTone, "MatLemonTone", {0.18f, 0.14f, 0.0f}, {0.84f, 0.86f, 0.07f}, {0.92f, 0.82f, 0.49f}, 17},
    {&MatRubyTone, "MatRubyTone", {0.14f, 0.0f, 0.0f}, {0.62f, 0.0f, 0.0f}, {1.0f, 0.46f, 0.46f}, 18},
    {&MatEmeraldTone, "MatEmeraldTone", {0.0f, 0.1f, 0.0f}, {0.0f, 0.7f, 0.0f}, {0.47f, 0.98f, 0.49f}, 17},
    {&MatRed, "MatRed", {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatPink, "MatPink", {0.6f, 0.2f, 0.3f}, {0.9f, 0.55f, 0.55f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatDarkRed, "MatDarkRed", {0.2f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatOrange, "MatOrange", {0.3f, 0.3f, 0.3f}, {0.8f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatTan, "MatTan", {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.4f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatBrown, "MatBrown", {0.2f, 0.1f, 0.0f}, {0.35f, 0.15f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatAmber, "MatAmber", {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatCream, "MatCream", {0.3f, 0.3f, 0.3f}, {0.8f, 0.7f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatOlive, "MatOlive", {0.3f, 0.3f, 0.3f}, {0.4f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatGreen, "MatGreen", {0.3f, 0.3f, 0.3f}, {0.0f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatLime, "MatLime", {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatCyan, "MatCyan", {0.3f, 0.3f, 0.3f}, {0.0f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatPaleCyan, "MatPaleCyan", {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatBlue, "MatBlue", {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatPeriwinkle, "MatPeriwinkle", {0.3f, 0.3f, 0.3f}, {0.4f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatDarkGreen, "MatDarkGreen", {0.1f, 0.4f, 0.1f}, {0.0f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatNavy, "MatNavy", {0.1f, 0.1f, 0.4f}, {0.0f, 0.0f, 0.25f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatDarkPurple, "MatDarkPurple", {0.3f, 0.1f, 0.3f}, {0.3f, 0.0f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatViolet, "MatViolet", {0.3f, 0.3f, 0.3f}, {0.4f, 0.0f, 0.8f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatMagenta, "MatMagenta", {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatLavender, "MatLavender", {0.3f, 0.3f, 0.3f}, {0.5f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatRose, "MatRose", {0.5f, 0.3f, 0.4f}, {0.9f, 0.5f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatWhite, "MatWhite", {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}, 17},
    {&MatGrey, "MatGrey", {0.3f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.1f}, 17},
    {&MatDarkGrey, "MatDarkGrey", {0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}, 17},
    {&MatBlack, "MatBlack", {0.3f, 0.3f, 0.3f}, {0.04f, 0.04f, 0.04f}, {0.2f, 0.2f, 0.2f}, 17},
    {&MatNull, "MatNull", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 17},
};
// clang-format on

} // namespace

// Can be called again to restore the presets, which discards any changes made to them; MatDefault
// is not in the table and stays untouched. Call it only after the globals are constructed, since a
// constructor running later would put the defaults back.
void initPresetMaterials() {
    // The loop covers the full declared size of the table. Removing a row without lowering
    // ZT_PRESET_MATERIAL_COUNT would leave a zero-filled one at the end, whose null pointer is
    // dereferenced here.
    for (const PresetValues& p : PRESETS) {
        zt_Material& m = *p.material;
        // Comes first because it overwrites everything, including alpha and emission, which the
        // row does not supply.
        m.init();
        m.setAmbient(p.ambient[0], p.ambient[1], p.ambient[2]);
        m.setDiffuse(p.diffuse[0], p.diffuse[1], p.diffuse[2]);
        m.setSpecular(p.specular[0], p.specular[1], p.specular[2]);
        // The result is ignored: a table value out of range would be reported and leave the 17
        // from init.
        m.setShininess(p.shininess);
    }
}

// Index 0 is MatGlossyTeal, the first row; inserting a row shifts the indices after it. The
// pointer leads to the shared global itself, so a change made through it shows wherever that
// preset is used, and the caller must not delete it.
zt_Material* presetMaterial(int index) {
    if (index < 0 || index >= ZT_PRESET_MATERIAL_COUNT) return nullptr;
    return PRESETS[index].material;
}

// Uses the same index as presetMaterial. The name is a string literal, valid for the whole run and
// not to be freed; check for null before printing it.
const char* presetMaterialName(int index) {
    if (index < 0 || index >= ZT_PRESET_MATERIAL_COUNT) return nullptr;
    return PRESETS[index].name;
}
