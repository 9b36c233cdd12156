#include <zt/render/FaceDraw.h>

#include "ColorSource_internal.h"
#include "StateRecord_internal.h"
#include <zt/scene/Model.h>
#include <zt/shape/IndexFaceSet.h>

#include <GL/gl.h>

using namespace zt_render_internal;

namespace {

FaceSides sidesOf(int drawMode) {
    const bool faces = (drawMode & DRAW_FACES) != 0;
    if (faces && (drawMode & DRAW_BOTH_FACES)) return FACE_SIDES_BOTH;
    if (faces && (drawMode & DRAW_BACK_FACES)) return FACE_SIDES_BACK;
    return FACE_SIDES_FRONT;
}

// A texture model draws its faces without the DRAW_FACES bit; the side bits alone choose.
FaceSides texturedSidesOf(int drawMode) {
    if (drawMode & DRAW_BOTH_FACES) return FACE_SIDES_BOTH;
    if (drawMode & DRAW_BACK_FACES) return FACE_SIDES_BACK;
    return FACE_SIDES_FRONT;
}

GLenum primitiveOf(const zt_IndexFaceSet& mesh) {
    return mesh.getFaceType() == FACE_QUAD ? GL_QUADS : GL_TRIANGLES;
}

// coords is the mesh's texture coordinates, or null for an untextured draw.
void drawSmooth(zt_IndexFaceSet& mesh, bool arrayMode, StateRecord& state,
                const zt_TexCoord* coords) {
    state.setShadeModel(GL_SMOOTH);
    mesh.updateVertexNormals();
    if (mesh.getFaceType() == FACE_NONE) return;
    const GLenum primitive = primitiveOf(mesh);
    const int corners = mesh.getCornerCount();
    const int faceCount = mesh.getFaceCount();
    const std::vector<zt_FVector>& positions = mesh.getPositions();
    const std::vector<zt_FVector>& normals = mesh.getVertexNormals();
    const std::vector<int32_t>& indices = mesh.getIndices();
    // The mesh keeps its arrays consistent; a short one must still not be read past.
    if (normals.size() < positions.size() ||
        indices.size() < static_cast<std::size_t>(faceCount * corners))
        return;
    if (arrayMode) {
        state.useFaceArrays(positions.data(), normals.data(), coords);
        glDrawElements(primitive, faceCount * corners, GL_UNSIGNED_INT, indices.data());
        return;
    }
    glBegin(primitive);
    for (int i = 0; i < faceCount * corners; ++i) {
        const int v = indices[i];
        glNormal3fv(&normals[v].x);
        if (coords) glTexCoord2fv(&coords[v].s);
        glVertex3fv(&positions[v].x);
    }
    glEnd();
}

// Sends faces [first, last) with their face normals as one primitive batch.
void sendFlatFaces(const zt_IndexFaceSet& mesh, int first, int last, const zt_TexCoord* coords) {
    if (first >= last) return;
    const int corners = mesh.getCornerCount();
    const std::vector<zt_FVector>& positions = mesh.getPositions();
    const std::vector<zt_FVector>& normals = mesh.getFaceNormals();
    const std::vector<int32_t>& indices = mesh.getIndices();
    if (normals.size() < static_cast<std::size_t>(last) ||
        indices.size() < static_cast<std::size_t>(last * corners))
        return;
    glBegin(primitiveOf(mesh));
    for (int f = first; f < last; ++f) {
        glNormal3fv(&normals[f].x);
        for (int c = 0; c < corners; ++c) {
            const int v = indices[f * corners + c];
            if (coords) glTexCoord2fv(&coords[v].s);
            glVertex3fv(&positions[v].x);
        }
    }
    glEnd();
}

void drawFlat(zt_IndexFaceSet& mesh, StateRecord& state, const zt_TexCoord* coords) {
    state.setShadeModel(GL_FLAT);
    mesh.updateFaceNormals();
    if (mesh.getFaceType() == FACE_NONE) return;
    sendFlatFaces(mesh, 0, mesh.getFaceCount(), coords);
}

// Materials switch only between runs of faces with the same identifier; a switch closes the
// running batch because lighting may not be toggled between glBegin and glEnd.
void drawPerFace(zt_IndexFaceSet& mesh, const zt_Material& modelMaterial, bool lighting,
                 StateRecord& state) {
    state.setShadeModel(GL_FLAT);
    mesh.updateFaceNormals();
    if (mesh.getFaceType() == FACE_NONE) {
        state.applyMaterial(modelMaterial, lighting);
        return;
    }
    const int faceCount = mesh.getFaceCount();
    const std::vector<int32_t>& ids = mesh.getFaceMaterialIDs();
    if (!mesh.isFaceMaterialIDsInUse() || static_cast<int>(ids.size()) < faceCount) {
        state.applyMaterial(modelMaterial, lighting);
        sendFlatFaces(mesh, 0, faceCount, nullptr);
        return;
    }
    int remembered = -2;
    int runStart = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int id = paletteIndex(mesh, ids[f]);
        if (id == remembered) continue;
        sendFlatFaces(mesh, runStart, f, nullptr);
        runStart = f;
        remembered = id;
        state.applyMaterial(id < 0 ? modelMaterial : *mesh.getPaletteMaterial(id), lighting);
    }
    sendFlatFaces(mesh, runStart, faceCount, nullptr);
}

} // namespace

void zt_FaceDraw::drawFace(zt_Model& model, bool lighting, int drawMode) {
    StateRecord unknown;
    StateRecord& state = drawState ? *drawState : unknown;
    state.setSides(sidesOf(drawMode));
    zt_Shape* shape = model.getShape();
    if (!shape) return;
    const ColorSource source = chooseColorSource(model, *shape);
    if (source == COLOR_SOURCE_NONE) return;
    // The line shape, the only kernel shape here, has no polygons; other kinds are not faces.
    auto* mesh = dynamic_cast<zt_IndexFaceSet*>(shape);
    if (!mesh) return;
    const zt_Material& modelMaterial = *model.getInheritedMaterial();
    if (source == COLOR_SOURCE_PER_ELEMENT) {
        drawPerFace(*mesh, modelMaterial, lighting, state);
        return;
    }
    state.applyMaterial(source == COLOR_SOURCE_MODEL ? modelMaterial : *mesh->getPaletteMaterial(0),
                        lighting);
    if (model.getSmoothShading())
        drawSmooth(*mesh, arrayMode, state, nullptr);
    else
        drawFlat(*mesh, state, nullptr);
}

void zt_FaceDraw::drawTexturedFace(const zt_Model& model, zt_IndexFaceSet& mesh, int drawMode) {
    StateRecord unknown;
    StateRecord& state = drawState ? *drawState : unknown;
    // Coordinates must match the positions one for one; anything else is not drawn.
    const std::vector<zt_TexCoord>& coords = mesh.getTextureCoords();
    if (coords.empty() || coords.size() != mesh.getPositions().size()) return;
    state.setSides(texturedSidesOf(drawMode));
    if (model.getSmoothShading())
        drawSmooth(mesh, arrayMode, state, coords.data());
    else
        drawFlat(mesh, state, coords.data());
}
