/*
 * Stores each segment as an edge pointing at two vertices of its own, so segments that meet still
 * have separate end points. Changes go into the deques and mark the draw lists stale; the first
 * list getter called afterwards rebuilds all six lists at once. A list reference obtained earlier
 * keeps its old contents until then, so parallel lists should be fetched with no change between
 * them.
 */
#include <zt/shape/Line.h>

#include <algorithm>
#include <cstddef>

zt_Line::zt_Line() {
    setObjectType(TYPE_LINE);
    setPalette(&palette);
}

zt_Line::~zt_Line() = default;

// Growing a deque at its end leaves references to its elements valid, so first survives the second
// emplace_back and the edge may keep both addresses. Each call uses two vertex identifiers and one
// edge identifier: the third segment after a clear is edge 3 with vertices 5 and 6.
const zt_LineEdge& zt_Line::addSegment(const zt_Vector& start, const zt_Vector& end) {
    zt_LineVertex& first = vertices.emplace_back();
    first.id = vertexIDs.allocate();
    first.position = start;
    zt_LineVertex& second = vertices.emplace_back();
    second.id = vertexIDs.allocate();
    second.position = end;
    zt_LineEdge& edge = edges.emplace_back();
    edge.id = edgeIDs.allocate();
    edge.start = &first;
    edge.end = &second;
    dropDrawLists();
    return edge;
}

void zt_Line::clearAll(bool clearMaterials) {
    edges.clear();
    vertices.clear();
    vertexIDs.reset(1);
    edgeIDs.reset(1);
    clearAttributes();
    if (clearMaterials) clearMaterial();
    // The lists still hold pointers to the destroyed elements; marking them stale makes the next
    // getter refill them before returning.
    dropDrawLists();
}

zt_LineEdge* zt_Line::edgeAt(int edgeID) {
    // Identifiers are handed out in creation order and only released all together.
    if (edgeID < 1 || edgeID > getEdgeCount()) return nullptr;
    zt_LineEdge& edge = edges[static_cast<std::size_t>(edgeID - 1)];
    // A slot whose stored identifier differs counts as not found.
    return edge.id == edgeID ? &edge : nullptr;
}

zt_LineVertex* zt_Line::vertexAt(int vertexID) {
    if (vertexID < 1 || vertexID > getVertexCount()) return nullptr;
    zt_LineVertex& vertex = vertices[static_cast<std::size_t>(vertexID - 1)];
    return vertex.id == vertexID ? &vertex : nullptr;
}

// The const_cast only lets the lookup be shared with the setters; nothing is modified here.
const zt_LineEdge* zt_Line::findEdge(int edgeID) const {
    return const_cast<zt_Line*>(this)->edgeAt(edgeID);
}

const zt_LineVertex* zt_Line::findVertex(int vertexID) const {
    return const_cast<zt_Line*>(this)->vertexAt(vertexID);
}

bool zt_Line::setEdgeWidth(int edgeID, double width) {
    zt_LineEdge* edge = edgeAt(edgeID);
    if (!edge) return false;
    edge->width = width;
    // segmentWidths holds a copy of the width, so it must be rebuilt.
    dropDrawLists();
    return true;
}

bool zt_Line::setEdgeMaterial(int edgeID, int materialID, int materialMode) {
    zt_LineEdge* edge = edgeAt(edgeID);
    if (!edge) return false;
    edge->materialID = materialID;
    // Narrowing to a byte keeps only the low eight bits, so 256 would be stored as 0.
    edge->materialMode = static_cast<uint8_t>(materialMode);
    dropDrawLists();
    return true;
}

bool zt_Line::setVertexSize(int vertexID, double pointSize) {
    zt_LineVertex* vertex = vertexAt(vertexID);
    if (!vertex) return false;
    vertex->pointSize = pointSize;
    dropDrawLists();
    return true;
}

bool zt_Line::setVertexMaterial(int vertexID, int materialID, int materialMode) {
    zt_LineVertex* vertex = vertexAt(vertexID);
    if (!vertex) return false;
    vertex->materialID = materialID;
    vertex->materialMode = static_cast<uint8_t>(materialMode);
    dropDrawLists();
    return true;
}

void zt_Line::rebuildDrawLists() const {
    if (drawListsValid) return;
    drawEdges.clear();
    for (const auto& edge : edges)
        drawEdges.push_back(&edge);
    std::sort(drawEdges.begin(), drawEdges.end(),
              [](const zt_LineEdge* a, const zt_LineEdge* b) { return a->id < b->id; });
    drawVertices.clear();
    for (const auto& vertex : vertices)
        drawVertices.push_back(&vertex);
    std::sort(drawVertices.begin(), drawVertices.end(),
              [](const zt_LineVertex* a, const zt_LineVertex* b) { return a->id < b->id; });

    // Edge number i, counted from 0, takes entries 6i to 6i + 5, so the second edge fills 6 to 11;
    // its width, negative values included, goes in at i.
    segmentPoints.clear();
    segmentWidths.clear();
    for (const zt_LineEdge* edge : drawEdges) {
        for (const zt_LineVertex* end : {edge->start, edge->end}) {
            segmentPoints.push_back(end->position.x);
            segmentPoints.push_back(end->position.y);
            segmentPoints.push_back(end->position.z);
        }
        segmentWidths.push_back(edge->width);
    }
    vertexPoints.clear();
    vertexSizes.clear();
    for (const zt_LineVertex* vertex : drawVertices) {
        vertexPoints.push_back(vertex->position.x);
        vertexPoints.push_back(vertex->position.y);
        vertexPoints.push_back(vertex->position.z);
        vertexSizes.push_back(vertex->pointSize);
    }
    drawListsValid = true;
}

const std::vector<const zt_LineEdge*>& zt_Line::getDrawEdges() const {
    rebuildDrawLists();
    return drawEdges;
}

const std::vector<const zt_LineVertex*>& zt_Line::getDrawVertices() const {
    rebuildDrawLists();
    return drawVertices;
}

const std::vector<double>& zt_Line::getSegmentPoints() const {
    rebuildDrawLists();
    return segmentPoints;
}

const std::vector<double>& zt_Line::getSegmentWidths() const {
    rebuildDrawLists();
    return segmentWidths;
}

const std::vector<double>& zt_Line::getVertexPoints() const {
    rebuildDrawLists();
    return vertexPoints;
}

const std::vector<double>& zt_Line::getVertexSizes() const {
    rebuildDrawLists();
    return vertexSizes;
}
