#pragma once
// What GL holds of the state the face and texture drawers set, as far as the engine knows while
// it draws a frame, so that a model drawn like the one before it sets only what differs. GL
// takes a repeated call as work even when the value stays: a repeated glMaterial, for one, makes
// it derive its lighting anew for the next draw. The engine forgets the record whenever code
// other than its own may have touched GL. Materials reach GL only through this record.

class zt_Color;
class zt_Material;
class zt_Model;
struct zt_FVector;
struct zt_TexCoord;

namespace zt_render_internal {

// Which sides of a face set are filled (by the DRAW_* bits of the model).
enum FaceSides : int { FACE_SIDES_FRONT = 0, FACE_SIDES_BACK = 1, FACE_SIDES_BOTH = 2 };

class StateRecord {
public:
    // Nothing is known; each call below then sets its state.
    void forget() { *this = StateRecord(); }

    // GL_LIGHTING on or off.
    void setLighting(bool on);
    // Culling, the culled face and the polygon mode that fill the given sides.
    void setSides(FaceSides sides);
    // GL_SMOOTH or GL_FLAT.
    void setShadeModel(unsigned int mode);
    // Vertex and normal arrays on and pointing at these (3 floats, tightly packed); the texture
    // coordinate array on and pointing at coords (2 floats) when they are given, else off.
    void useFaceArrays(const zt_FVector* positions, const zt_FVector* normals,
                       const zt_TexCoord* coords = nullptr);
    // With lighting: lighting on and the material's front ambient, diffuse, specular, emission
    // and shininess, in that order. Without: lighting off and the current colour set to the
    // material's ambient colour.
    void applyMaterial(const zt_Material& material, bool lighting);
    // Whether point and line smoothing are known to be off; the engine records when it switched
    // them off.
    bool isSmoothingOff() const { return smoothingOff; }
    void setSmoothingOff(bool off) { smoothingOff = off; }

private:
    enum Knowledge : int { UNKNOWN = -1 };

    int lighting = UNKNOWN;
    int sides = UNKNOWN;
    int shadeModel = UNKNOWN;
    bool faceArrays = false;
    int coordArray = UNKNOWN;
    bool pointersKnown = false;
    const zt_FVector* positions = nullptr;
    const zt_FVector* normals = nullptr;
    const zt_TexCoord* coords = nullptr;
    // The front colours and shininess last set, as GL took them; valid with materialKnown.
    bool materialKnown = false;
    float frontMaterial[17] = {};
    bool smoothingOff = false;
};

// Sets the current colour to a colour's four components (points and lines take colours, not
// materials).
void applyColor(const zt_Color& color);

// The hooks of zt_Model itself do nothing; those of a derived class may touch any GL state.
bool hasQuietHooks(const zt_Model& model);

} // namespace zt_render_internal
