/*
 * Draws a model's vertices as unlit GL points. drawPoint sets the model's point size, gets the
 * colour source and the single colour, and picks a helper by the shape's type. Meshes and point
 * sets keep the model's size, and both can go to GL as a whole array; the vertices of a line shape
 * go one by one, since each may have its own size. With per-element colouring, point sets and line
 * shapes look up palette colours and fall back to the single colour where no palette entry
 * applies.
 */
#include <zt/render/PointDraw.h>

#include "ColorSource_internal.h"
#include "StateRecord_internal.h"
#include <zt/scene/Model.h>
#include <zt/shape/IndexFaceSet.h>
#include <zt/shape/Line.h>
#include <zt/shape/Point.h>

#include <GL/gl.h>

using namespace zt_render_internal;

namespace {

// Sends the positions in storage order with the current colour and size, so it can neither skip a
// point nor recolour one. Callers set the colour first and pass a list that is not empty.
void drawArray(const std::vector<zt_FVector>& positions) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(positions.size()));
}

void drawMeshVertices(const zt_IndexFaceSet& mesh, bool arrayMode) {
    const std::vector<zt_FVector>& positions = mesh.getPositions();
    if (positions.empty()) return;
    if (arrayMode) {
        drawArray(positions);
        return;
    }
    glBegin(GL_POINTS);
    for (const zt_FVector& p : positions)
        glVertex3fv(&p.x);
    glEnd();
}

void drawPointSet(const zt_Point& set, const zt_Color& single, bool perElement, bool arrayMode) {
    const std::vector<zt_FVector>& positions = set.getPositions();
    if (positions.empty()) return;
    applyColor(single);
    // The array call looks at no flags or material ids, so it serves only a set that reports
    // itself contiguous and takes one colour.
    if (!perElement && arrayMode && set.isContiguous()) {
        drawArray(positions);
        return;
    }
    const std::vector<uint8_t>& flags = set.getDrawFlags();
    const std::vector<int32_t>& ids = set.getMaterialIDs();
    int remembered = -2;
    glBegin(GL_POINTS);
    for (std::size_t slot = 0; slot < positions.size(); ++slot) {
        // A slot past the end of the flags counts as not drawn: five positions with the flags 1,
        // 0, 1 give points at slots 0 and 2.
        if (slot >= flags.size() || !flags[slot]) continue;
        if (perElement) {
            // A slot without a material id gets -1 and so the single colour.
            const int id = slot < ids.size() ? paletteIndex(set, ids[slot]) : -1;
            if (id != remembered) {
                remembered = id;
                applyColor(id < 0 ? single : *set.getPaletteMaterial(id)->getAmbient());
            }
        }
        glVertex3fv(&positions[slot].x);
    }
    glEnd();
}

// Points of equal size share one batch; the size may only change outside glBegin/glEnd.
void drawLineVertices(const zt_Line& line, const zt_Model& model, const zt_Color& single,
                      bool perElement) {
    const std::vector<const zt_LineVertex*>& vertices = line.getDrawVertices();
    if (vertices.empty()) return;
    const bool reverse = model.getReverseDrawOrder();
    const int count = static_cast<int>(vertices.size());
    double batchSize = -1.0;
    bool open = false;
    int remembered = -2;
    if (!perElement) applyColor(single);
    for (int k = 0; k < count; ++k) {
        const zt_LineVertex& vertex = *vertices[reverse ? count - 1 - k : k];
        // Tested before the batch logic, so that a skipped vertex neither opens a batch nor
        // changes the size. Without per-element colouring the mode is ignored and the vertex is
        // drawn.
        if (perElement && vertex.materialMode == 0) continue;
        const double size = vertex.pointSize < 0.0 ? model.getPointSize() : vertex.pointSize;
        // The open flag forces the first batch whatever the size is. Sizes 2, 2, 5, 2 make three
        // batches, because only neighbours in drawing order are joined.
        if (!open || size != batchSize) {
            if (open) glEnd();
            glPointSize(static_cast<GLfloat>(size));
            glBegin(GL_POINTS);
            open = true;
            batchSize = size;
        }
        // GL accepts a colour change between glBegin and glEnd, so a new colour, unlike a new
        // size, does not end the batch.
        if (perElement) {
            const int id = vertex.materialMode == 1 ? paletteIndex(line, vertex.materialID) : -1;
            if (id != remembered) {
                remembered = id;
                applyColor(id < 0 ? single : *line.getPaletteMaterial(id)->getAmbient());
            }
        }
        glVertex3d(vertex.position.x, vertex.position.y, vertex.position.z);
    }
    if (open) glEnd();
}

} // namespace

void zt_PointDraw::drawPoint(zt_Model& model) {
    glDisable(GL_LIGHTING);
    glPointSize(static_cast<GLfloat>(model.getPointSize()));
    const zt_Shape* shape = model.getShape();
    if (!shape) return;
    const ColorSource source = chooseColorSource(model, *shape);
    if (source == COLOR_SOURCE_NONE) return;
    const zt_Color& single = singleColor(model, *shape, source, model.getInheritedPointColor());
    const bool perElement = source == COLOR_SOURCE_PER_ELEMENT;
    if (const auto* mesh = dynamic_cast<const zt_IndexFaceSet*>(shape)) {
        applyColor(single);
        drawMeshVertices(*mesh, arrayMode);
    } else if (const auto* set = dynamic_cast<const zt_Point*>(shape)) {
        drawPointSet(*set, single, perElement, arrayMode);
    } else if (const auto* line = dynamic_cast<const zt_Line*>(shape)) {
        drawLineVertices(*line, model, single, perElement);
    }
}
