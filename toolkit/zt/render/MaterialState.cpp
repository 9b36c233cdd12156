#include "MaterialState_internal.h"

#include <zt/material/Material.h>

#include <GL/gl.h>

#include <algorithm>

namespace {

// A material's front colours and shininess as glMaterial takes them.
struct FrontMaterial {
    GLfloat ambient[4];
    GLfloat diffuse[4];
    GLfloat specular[4];
    GLfloat emission[4];
    GLfloat shininess;
};

void copyColor(const zt_Color& c, GLfloat* rgba) {
    rgba[0] = c.getR();
    rgba[1] = c.getG();
    rgba[2] = c.getB();
    rgba[3] = c.getA();
}

FrontMaterial frontOf(const zt_Material& m) {
    FrontMaterial f;
    copyColor(*m.getAmbient(), f.ambient);
    copyColor(*m.getDiffuse(), f.diffuse);
    copyColor(*m.getSpecular(), f.specular);
    copyColor(*m.getEmission(), f.emission);
    f.shininess = m.getShininess();
    return f;
}

bool sameColor(const GLfloat* a, const GLfloat* b) {
    return std::equal(a, a + 4, b);
}

bool sameMaterial(const FrontMaterial& a, const FrontMaterial& b) {
    return sameColor(a.ambient, b.ambient) && sameColor(a.diffuse, b.diffuse) &&
           sameColor(a.specular, b.specular) && sameColor(a.emission, b.emission) &&
           a.shininess == b.shininess;
}

// The front material last set here, in whichever context. Only a hint of when asking GL is worth
// it: a material is left out only when GL itself reports the same values.
FrontMaterial lastSet;
bool lastSetKnown = false;

void setFrontColor(GLenum which, const GLfloat* rgba, bool askFirst) {
    if (askFirst) {
        GLfloat current[4];
        glGetMaterialfv(GL_FRONT, which, current);
        if (sameColor(current, rgba)) return;
    }
    glMaterialfv(GL_FRONT, which, rgba);
}

void setFrontShininess(GLfloat shininess, bool askFirst) {
    if (askFirst) {
        GLfloat current = 0.0f;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &current);
        if (current == shininess) return;
    }
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

} // namespace

void zt_applyMaterial(const zt_Material& material, bool lighting) {
    if (!lighting) {
        glDisable(GL_LIGHTING);
        zt_applyColor(*material.getAmbient());
        return;
    }
    glEnable(GL_LIGHTING);
    // Every glMaterial makes GL derive its lighting anew for the next draw, even when it repeats
    // the values in place; models drawn in one material one after another set it once.
    const FrontMaterial wanted = frontOf(material);
    const bool askFirst = lastSetKnown && sameMaterial(wanted, lastSet);
    setFrontColor(GL_AMBIENT, wanted.ambient, askFirst);
    setFrontColor(GL_DIFFUSE, wanted.diffuse, askFirst);
    setFrontColor(GL_SPECULAR, wanted.specular, askFirst);
    setFrontColor(GL_EMISSION, wanted.emission, askFirst);
    setFrontShininess(wanted.shininess, askFirst);
    lastSet = wanted;
    lastSetKnown = true;
}

void zt_applyColor(const zt_Color& color) {
    glColor4f(color.getR(), color.getG(), color.getB(), color.getA());
}
