/*
 * Passes colours to GL as four floats, either as front-face material or as the current colour.
 */
#include "MaterialState_internal.h"

#include <zt/material/Material.h>

#include <GL/gl.h>

namespace {

void setFrontColor(GLenum which, const zt_Color& c) {
    const GLfloat rgba[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glMaterialfv(GL_FRONT, which, rgba);
}

} // namespace

void zt_applyMaterial(const zt_Material& material, bool lighting) {
    if (!lighting) {
        // Without lighting GL ignores the material and colours by the current colour, so the
        // ambient colour goes there and the material values set earlier stay as they were.
        glDisable(GL_LIGHTING);
        zt_applyColor(*material.getAmbient());
        return;
    }
    glEnable(GL_LIGHTING);
    setFrontColor(GL_AMBIENT, *material.getAmbient());
    setFrontColor(GL_DIFFUSE, *material.getDiffuse());
    setFrontColor(GL_SPECULAR, *material.getSpecular());
    setFrontColor(GL_EMISSION, *material.getEmission());
    glMaterialf(GL_FRONT, GL_SHININESS, material.getShininess());
}

void zt_applyColor(const zt_Color& color) {
    glColor4f(color.getR(), color.getG(), color.getB(), color.getA());
}
