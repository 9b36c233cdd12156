/*
 * Passes state to GL only where it differs from what the record last set. Each setter compares the
 * wanted value with its field and returns early on a match; otherwise it updates both the field
 * and GL. Fields start as unknown, so the first call after forget() reaches GL. This holds only
 * while GL state changes go through the record or are followed by forget(). applyColor stands
 * apart: it remembers nothing and sends its colour on each call.
 */
#include "StateRecord_internal.h"

#include <zt/material/Material.h>
#include <zt/scene/Model.h>
#include <zt/shape/TexCoord.h>

#include <GL/gl.h>

#include <algorithm>
#include <typeinfo>

namespace zt_render_internal {

namespace {

// Returns the position after the four floats written, so that calls can be chained to fill one
// array.
float* copyColor(const zt_Color& c, float* to) {
    *to++ = c.getR();
    *to++ = c.getG();
    *to++ = c.getB();
    *to++ = c.getA();
    return to;
}

} // namespace

void StateRecord::setLighting(bool on) {
    if (lighting == int(on)) return;
    lighting = int(on);
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void StateRecord::setSides(FaceSides wanted) {
    if (sides == wanted) return;
    sides = wanted;
    switch (wanted) {
    case FACE_SIDES_BOTH:
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case FACE_SIDES_BACK:
        // Culling names the side to drop, so the front is culled to leave the back filled.
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_BACK, GL_FILL);
        break;
    default:
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT, GL_FILL);
        break;
    }
}

void StateRecord::setShadeModel(unsigned int mode) {
    if (shadeModel == int(mode)) return;
    shadeModel = int(mode);
    glShadeModel(mode);
}

void StateRecord::useFaceArrays(const zt_FVector* positions, const zt_FVector* normals,
                                const zt_TexCoord* coords) {
    if (!faceArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        faceArrays = true;
    }
    const int wantCoords = coords != nullptr;
    // The unknown value -1 equals neither 0 nor 1, so the first call switches the array on or off
    // explicitly.
    if (coordArray != wantCoords) {
        if (wantCoords)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        coordArray = wantCoords;
    }
    // Comparing addresses is enough: GL reads client arrays when it draws, so new values at the
    // same address need no new call. The known flag matters because the stored pointers start as
    // null, which a null argument would match.
    if (!pointersKnown || positions != this->positions) glVertexPointer(3, GL_FLOAT, 0, positions);
    if (!pointersKnown || normals != this->normals) glNormalPointer(GL_FLOAT, 0, normals);
    if (coords && (!pointersKnown || coords != this->coords))
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
    pointersKnown = true;
    this->positions = positions;
    this->normals = normals;
    // A pointer not set now is not known: the next draw with coordinates sets its own.
    this->coords = coords;
}

void StateRecord::applyMaterial(const zt_Material& material, bool lighting) {
    setLighting(lighting);
    if (!lighting) {
        applyColor(*material.getAmbient());
        return;
    }
    // Ambient fills 0 to 3, diffuse 4 to 7, specular 8 to 11, emission 12 to 15, and shininess is
    // at 16.
    float front[17];
    float* end = copyColor(*material.getAmbient(), front);
    end = copyColor(*material.getDiffuse(), end);
    end = copyColor(*material.getSpecular(), end);
    end = copyColor(*material.getEmission(), end);
    *end = material.getShininess();
    if (materialKnown && std::equal(front, front + 17, frontMaterial)) return;
    glMaterialfv(GL_FRONT, GL_AMBIENT, front);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, front + 4);
    glMaterialfv(GL_FRONT, GL_SPECULAR, front + 8);
    glMaterialfv(GL_FRONT, GL_EMISSION, front + 12);
    glMaterialf(GL_FRONT, GL_SHININESS, front[16]);
    std::copy(front, front + 17, frontMaterial);
    materialKnown = true;
}

void applyColor(const zt_Color& color) {
    glColor4f(color.getR(), color.getG(), color.getB(), color.getA());
}

bool hasQuietHooks(const zt_Model& model) {
    // Compares the exact dynamic type; a dynamic_cast would also accept derived models, whose
    // hooks may touch GL.
    return typeid(model) == typeid(zt_Model);
}

} // namespace zt_render_internal
