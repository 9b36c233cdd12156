/*
 * Sets GL state for drawing filled faces and skips calls that would repeat what is already set.
 * Each setter compares the wanted value with the recorded one, returns on a match, and otherwise
 * updates both the record and GL. The record is right only while GL is changed through these
 * setters, so after foreign GL calls it has to be forgotten first.
 */
#include "DrawState_internal.h"

#include "MaterialState_internal.h"
#include <zt/material/Material.h>

#include <GL/gl.h>

#include <algorithm>

namespace {

float* copyColor(const zt_Color& c, float* to) {
    *to++ = c.getR();
    *to++ = c.getG();
    *to++ = c.getB();
    *to++ = c.getA();
    return to;
}

} // namespace

void zt_DrawState::setLighting(bool on) {
    // on becomes 0 or 1, which never equals UNKNOWN (-1), so the first call after forget() reaches
    // GL.
    if (lighting == int(on)) return;
    lighting = int(on);
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void zt_DrawState::setSides(zt_FaceSides wanted) {
    if (sides == wanted) return;
    sides = wanted;
    switch (wanted) {
    case FACE_SIDES_BOTH:
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case FACE_SIDES_BACK:
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_BACK, GL_FILL);
        break;
    // Back faces are culled here, so their polygon mode does not matter and stays as it was.
    default:
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT, GL_FILL);
        break;
    }
}

void zt_DrawState::setShadeModel(unsigned int mode) {
    if (shadeModel == int(mode)) return;
    shadeModel = int(mode);
    glShadeModel(mode);
}

void zt_DrawState::useFaceArrays(const zt_FVector* positions, const zt_FVector* normals) {
    if (!faceArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        faceArrays = true;
    }
    // Comparing addresses is enough: GL reads client arrays at the draw call, so new contents at
    // the same address need no new pointer call.
    if (!pointersKnown || positions != this->positions) glVertexPointer(3, GL_FLOAT, 0, positions);
    if (!pointersKnown || normals != this->normals) glNormalPointer(GL_FLOAT, 0, normals);
    pointersKnown = true;
    this->positions = positions;
    this->normals = normals;
}

void zt_DrawState::applyMaterial(const zt_Material& material, bool lighting) {
    setLighting(lighting);
    if (!lighting) {
        zt_applyColor(*material.getAmbient());
        return;
    }
    // Ambient sits at 0 to 3, diffuse at 4 to 7, specular at 8 to 11, emission at 12 to 15 and
    // shininess at 16.
    float front[17];
    float* end = copyColor(*material.getAmbient(), front);
    end = copyColor(*material.getDiffuse(), end);
    end = copyColor(*material.getSpecular(), end);
    end = copyColor(*material.getEmission(), end);
    *end = material.getShininess();
    // Values are compared, not the material's address, so an edited material is sent again and two
    // equal ones share a single upload.
    if (materialKnown && std::equal(front, front + 17, frontMaterial)) return;
    glMaterialfv(GL_FRONT, GL_AMBIENT, front);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, front + 4);
    glMaterialfv(GL_FRONT, GL_SPECULAR, front + 8);
    glMaterialfv(GL_FRONT, GL_EMISSION, front + 12);
    glMaterialf(GL_FRONT, GL_SHININESS, front[16]);
    std::copy(front, front + 17, frontMaterial);
    materialKnown = true;
}
