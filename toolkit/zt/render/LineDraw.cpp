/*
 * Draws the edges of a model's shape as unlit GL lines. drawLine sets the model's width, lets
 * chooseColorSource and singleColor settle the colouring, then hands the shape to the helper for
 * its type; a shape of neither type draws nothing. Mesh edges share one colour and the current
 * width, while the segments of a line shape can bring their own width and palette colour. Lighting
 * goes off first because lit vertices normally take their colour from the material, not from
 * glColor.
 */
#include <zt/render/LineDraw.h>

#include "ColorSource_internal.h"
#include "StateRecord_internal.h"
#include <zt/scene/Model.h>
#include <zt/shape/IndexFaceSet.h>
#include <zt/shape/Line.h>

#include <GL/gl.h>

using namespace zt_render_internal;

namespace {

void drawMeshEdges(const zt_IndexFaceSet& mesh, bool arrayMode) {
    const std::vector<zt_FVector>& positions = mesh.getPositions();
    const std::vector<int32_t>& edges = mesh.getEdges();
    if (edges.empty()) return;
    if (arrayMode) {
        glEnableClientState(GL_VERTEX_ARRAY);
        // Left on, these arrays would also be read at each edge index, from whatever pointers were
        // last set.
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glDrawElements(GL_LINES, static_cast<GLsizei>(edges.size()), GL_UNSIGNED_INT, edges.data());
        return;
    }
    glBegin(GL_LINES);
    for (int32_t v : edges)
        glVertex3fv(&positions[v].x);
    glEnd();
}

// Segments of equal width share one GL_LINES batch: each segment of a batch is rasterised on
// its own, so the pixels are those of one batch per segment, and the width may only change
// outside glBegin/glEnd.
void drawLineShape(const zt_Line& line, const zt_Model& model, const zt_Color& single,
                   bool perElement) {
    const std::vector<const zt_LineEdge*>& edges = line.getDrawEdges();
    if (edges.empty()) return;
    const bool reverse = model.getReverseDrawOrder();
    const int count = static_cast<int>(edges.size());
    double batchWidth = -1.0;
    bool open = false;
    // Differs from -1, the id for the single colour, so that the first segment sets its colour
    // even then.
    int remembered = -2;
    if (!perElement) applyColor(single);
    for (int k = 0; k < count; ++k) {
        const zt_LineEdge& edge = *edges[reverse ? count - 1 - k : k];
        if (perElement && edge.materialMode == 0) continue;
        // A negative width stands for the model's. With a model width of 1, the widths -1, 1, 3
        // make two batches: the first two segments, then the third.
        const double width = edge.width < 0.0 ? model.getLineWidth() : edge.width;
        if (!open || width != batchWidth) {
            if (open) glEnd();
            glLineWidth(static_cast<GLfloat>(width));
            glBegin(GL_LINES);
            open = true;
            batchWidth = width;
        }
        if (perElement) {
            const int id = edge.materialMode == 1 ? paletteIndex(line, edge.materialID) : -1;
            if (id != remembered) {
                remembered = id;
                applyColor(id < 0 ? single : *line.getPaletteMaterial(id)->getAmbient());
            }
        }
        // Skipping the whole segment keeps the vertices of the batch in pairs.
        if (!edge.start || !edge.end) continue;
        const zt_Vector& a = edge.start->position;
        const zt_Vector& b = edge.end->position;
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    if (open) glEnd();
}

} // namespace

void zt_LineDraw::drawLine(zt_Model& model) {
    glDisable(GL_LIGHTING);
    glLineWidth(static_cast<GLfloat>(model.getLineWidth()));
    const zt_Shape* shape = model.getShape();
    if (!shape) return;
    const ColorSource source = chooseColorSource(model, *shape);
    if (source == COLOR_SOURCE_NONE) return;
    const zt_Color& single = singleColor(model, *shape, source, model.getInheritedLineColor());
    if (const auto* mesh = dynamic_cast<const zt_IndexFaceSet*>(shape)) {
        applyColor(single);
        drawMeshEdges(*mesh, arrayMode);
    } else if (const auto* line = dynamic_cast<const zt_Line*>(shape)) {
        drawLineShape(*line, model, single, source == COLOR_SOURCE_PER_ELEMENT);
    }
}
