#pragma once
// A shape made of straight segments, each an edge between two vertices of its own, with
// per-segment width and material fields; the guides' axes and grids are line shapes.

#include <zt/base/IDAdmin.h>
#include <zt/math/Vector.h>
#include <zt/shape/Shape.h>
#include <zt/shape/Solid.h>

#include <cstdint>
#include <deque>
#include <vector>

// One end point of a segment.
struct zt_LineVertex {
    int32_t id = 0;
    zt_Vector position;
    // Point size in pixels; negative: the model's point size.
    double pointSize = -1.0;
    // Palette material identifier; -1: none chosen.
    int32_t materialID = -1;
    // 0: not drawn with per-element colours; 1: drawn with materialID.
    uint8_t materialMode = 1;
};

// One segment between two vertices of the same line shape.
struct zt_LineEdge {
    int32_t id = 0;
    const zt_LineVertex* start = nullptr;
    const zt_LineVertex* end = nullptr;
    // Line width in pixels; negative: the model's line width.
    double width = -1.0;
    // Palette material identifier; -1: none chosen.
    int32_t materialID = -1;
    // 0: not drawn with per-element colours; 1: drawn with materialID.
    uint8_t materialMode = 1;
};

class zt_Line : public zt_Solid {
public:
    // No vertex, no edge; identifiers start at 1.
    zt_Line();
    ~zt_Line() override;
    // Not copyable: edges point at the shape's own vertices, models point at the shape.
    zt_Line(const zt_Line&) = delete;
    zt_Line& operator=(const zt_Line&) = delete;

    // A vertex at start, a vertex at end and the edge between them, with the next identifiers
    // and default fields. The reference stays valid until clearAll.
    const zt_LineEdge& addSegment(const zt_Vector& start, const zt_Vector& end);
    // Removes every vertex and edge, restarts the identifiers at 1, empties the attribute table
    // and, with clearMaterials, the palette. The material mode is kept.
    void clearAll(bool clearMaterials);

    // Per-element fields by identifier; false when no such edge or vertex exists.
    bool setEdgeWidth(int edgeID, double width);
    bool setEdgeMaterial(int edgeID, int materialID, int materialMode);
    bool setVertexSize(int vertexID, double pointSize);
    bool setVertexMaterial(int vertexID, int materialID, int materialMode);

    int getEdgeCount() const { return static_cast<int>(edges.size()); }
    int getVertexCount() const { return static_cast<int>(vertices.size()); }
    // The edge or vertex with this identifier, or null.
    const zt_LineEdge* findEdge(int edgeID) const;
    const zt_LineVertex* findVertex(int vertexID) const;

    // Drawing lists, in increasing identifier order (so segments draw in the order they were
    // added), rebuilt after any change.
    const std::vector<const zt_LineEdge*>& getDrawEdges() const;
    const std::vector<const zt_LineVertex*>& getDrawVertices() const;
    // Parallel to getDrawEdges: six doubles per edge (start x, y, z, end x, y, z) for
    // glVertexPointer(3, GL_DOUBLE) with GL_LINES, and each edge's width.
    const std::vector<double>& getSegmentPoints() const;
    const std::vector<double>& getSegmentWidths() const;
    // Parallel to getDrawVertices: three doubles per vertex, and each vertex's point size.
    const std::vector<double>& getVertexPoints() const;
    const std::vector<double>& getVertexSizes() const;

private:
    zt_LineEdge* edgeAt(int edgeID);
    zt_LineVertex* vertexAt(int vertexID);
    void rebuildDrawLists() const;
    void dropDrawLists() { drawListsValid = false; }

    zt_Palette palette;
    // Deques, so that edges may point at vertices and callers keep references while more are
    // added.
    std::deque<zt_LineVertex> vertices;
    std::deque<zt_LineEdge> edges;
    zt_IDAdmin vertexIDs{1};
    zt_IDAdmin edgeIDs{1};

    mutable bool drawListsValid = false;
    mutable std::vector<const zt_LineEdge*> drawEdges;
    mutable std::vector<const zt_LineVertex*> drawVertices;
    mutable std::vector<double> segmentPoints;
    mutable std::vector<double> segmentWidths;
    mutable std::vector<double> vertexPoints;
    mutable std::vector<double> vertexSizes;
};
