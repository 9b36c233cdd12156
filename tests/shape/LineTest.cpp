/*
 * Checks how zt_Line and zt_Point number their elements, keep their drawing arrays in step with
 * edits, and start over when cleared. Each test builds its own object, so no state passes between
 * tests and the expected identifiers count from 1. The line tests add segments and compare the
 * edge and vertex lists and the flat arrays with literal values. The point test frees an
 * identifier and follows its reuse.
 */
#include <zt/shape/Line.h>
#include <zt/shape/Point.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

zt_Material green() {
    zt_Material m;
    m.setAmbient(0, 1, 0);
    return m;
}

} // namespace

TEST(Line, NewLineIsEmpty) {
    zt_Line line;
    EXPECT_EQ(line.getObjectType(), TYPE_LINE);
    EXPECT_EQ(line.getMaterialMode(), 0);
    EXPECT_EQ(line.getPaletteSize(), 0);
    // The palette object exists before it has an entry, so a size of 0 does not imply a null
    // pointer.
    EXPECT_NE(line.getPalette(), nullptr);
    EXPECT_EQ(line.getEdgeCount(), 0);
    EXPECT_EQ(line.getVertexCount(), 0);
    EXPECT_TRUE(line.getDrawEdges().empty());
    EXPECT_TRUE(line.getDrawVertices().empty());
    EXPECT_TRUE(line.getSegmentPoints().empty());
    EXPECT_EQ(line.findEdge(1), nullptr);
    EXPECT_EQ(line.findVertex(1), nullptr);
}

TEST(Line, FirstSegment) {
    zt_Line line;
    const zt_LineEdge& edge = line.addSegment({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(edge.id, 1);
    ASSERT_NE(edge.start, nullptr);
    ASSERT_NE(edge.end, nullptr);
    EXPECT_EQ(edge.start->id, 1);
    EXPECT_EQ(edge.end->id, 2);
    EXPECT_TRUE(edge.start->position == zt_Vector(0, 0, 0));
    EXPECT_TRUE(edge.end->position == zt_Vector(1, 0, 0));
    // Later tests build on these -1 defaults: an entry that is not -1 shows which element an edit
    // reached.
    EXPECT_EQ(edge.width, -1.0);
    EXPECT_EQ(edge.materialID, -1);
    EXPECT_EQ(edge.materialMode, 1);
    for (const zt_LineVertex* v : {edge.start, edge.end}) {
        EXPECT_EQ(v->pointSize, -1.0);
        EXPECT_EQ(v->materialID, -1);
        EXPECT_EQ(v->materialMode, 1);
    }
    // Compares addresses: the lookup must give the very object that addSegment returned, not an
    // equal copy.
    EXPECT_EQ(line.findEdge(1), &edge);
    EXPECT_EQ(line.findVertex(2), edge.end);
    // Six doubles per segment, start x y z and then end x y z.
    EXPECT_EQ(line.getSegmentPoints(), (std::vector<double>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(line.getSegmentWidths(), (std::vector<double>{-1}));
    EXPECT_EQ(line.getVertexPoints(), (std::vector<double>{0, 0, 0, 1, 0, 0}));
}

TEST(Line, SegmentsKeepTheirOwnVerticesInCallOrder) {
    // Three segments of a path that meet end to start: still six vertices.
    zt_Line line;
    const zt_Vector corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Holds addresses across further addSegment calls, so edges must stay where they are while the
    // line grows.
    std::vector<const zt_LineEdge*> added;
    for (int i = 0; i < 3; ++i)
        added.push_back(&line.addSegment(corners[i], corners[i + 1]));
    EXPECT_EQ(line.getEdgeCount(), 3);
    EXPECT_EQ(line.getVertexCount(), 6);
    // References handed out earlier survive later additions.
    EXPECT_EQ(added[0]->id, 1);
    EXPECT_TRUE(added[0]->end->position == zt_Vector(1, 0, 0));
    // Both vertices sit at (1, 0, 0), yet they are separate objects, so one can be edited without
    // the other.
    EXPECT_NE(added[0]->end, added[1]->start);

    const auto& edges = line.getDrawEdges();
    ASSERT_EQ(edges.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(edges[i], added[i]);
        EXPECT_EQ(edges[i]->id, i + 1);
        // Segment i owns vertices 2i + 1 and 2i + 2; for i = 2 these are 5 and 6.
        EXPECT_EQ(edges[i]->start->id, 2 * i + 1);
        EXPECT_EQ(edges[i]->end->id, 2 * i + 2);
    }
    const auto& vertices = line.getDrawVertices();
    ASSERT_EQ(vertices.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vertices[i]->id, i + 1);
    // Three segments with two ends of three coordinates give 18 values; the inner corners (1, 0,
    // 0) and (1, 1, 0) appear twice.
    EXPECT_EQ(line.getSegmentPoints(),
              (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0}));
}

TEST(Line, PerEdgeWidthAndMaterial) {
    zt_Line line;
    line.addSegment({0, 0, 0}, {1, 0, 0});
    line.addSegment({0, 0, 0}, {0, 1, 0});
    // Read once so that a stale drawing list would show.
    EXPECT_EQ(line.getSegmentWidths(), (std::vector<double>{-1, -1}));
    // Identifiers count from 1 and array entries from 0, so edge 2 is entry 1 below.
    EXPECT_TRUE(line.setEdgeWidth(2, 4));
    EXPECT_EQ(line.getSegmentWidths(), (std::vector<double>{-1, 4}));
    EXPECT_EQ(line.getDrawEdges()[1]->width, 4.0);

    EXPECT_TRUE(line.setEdgeMaterial(1, 3, 0));
    EXPECT_EQ(line.findEdge(1)->materialID, 3);
    EXPECT_EQ(line.findEdge(1)->materialMode, 0);
    // The second segment owns vertices 3 and 4, so 7.5 must land in the last of the four sizes.
    EXPECT_TRUE(line.setVertexSize(4, 7.5));
    EXPECT_TRUE(line.setVertexMaterial(3, 2, 1));
    EXPECT_EQ(line.getVertexSizes(), (std::vector<double>{-1, -1, -1, 7.5}));
    EXPECT_EQ(line.findVertex(3)->materialID, 2);

    // With two edges, 0 and -1 lie below the first identifier and 3 is one past the last.
    for (const int id : {0, -1, 3}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(line.setEdgeWidth(id, 2));
        EXPECT_FALSE(line.setEdgeMaterial(id, 1, 1));
        EXPECT_EQ(line.findEdge(id), nullptr);
    }
    // Two segments make vertices 1 to 4, which leaves 5 as the first unknown identifier.
    EXPECT_FALSE(line.setVertexSize(5, 2));
    EXPECT_FALSE(line.setVertexMaterial(0, 1, 1));
}

TEST(Line, ClearAllStartsIdentifiersAgain) {
    struct Case {
        bool clearMaterials;
        int paletteAfter;
    };
    // The flag decides only whether the one pushed material survives: the palette size ends at 0
    // or 1, and the other expectations are the same for both cases.
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.clearMaterials);
        zt_Line line;
        line.pushPaletteMaterial(green());
        // Creates the attribute table, so that the null result after clearing shows it was
        // removed.
        line.attributes().set(1, 2);
        for (int i = 0; i < 3; ++i)
            line.addSegment({0, 0, 0}, {1, 1, 1});
        // Reads the drawing list while it is full, so that a list kept across clearAll would show
        // below.
        ASSERT_EQ(line.getDrawEdges().size(), 3u);

        line.clearAll(c.clearMaterials);
        EXPECT_EQ(line.getEdgeCount(), 0);
        EXPECT_EQ(line.getVertexCount(), 0);
        EXPECT_TRUE(line.getDrawEdges().empty());
        EXPECT_TRUE(line.getDrawVertices().empty());
        EXPECT_TRUE(line.getSegmentPoints().empty());
        EXPECT_EQ(line.findAttributes(), nullptr);
        EXPECT_EQ(line.getPaletteSize(), c.paletteAfter);
        // Mode 2 comes from pushPaletteMaterial and outlasts clearAll, even when the palette
        // itself is emptied.
        EXPECT_EQ(line.getMaterialMode(), 2);

        // Uses coordinates unlike those of the cleared segments, so leftover data could not pass
        // for the new edge.
        const zt_LineEdge& edge = line.addSegment({2, 0, 0}, {3, 0, 0});
        EXPECT_EQ(edge.id, 1);
        EXPECT_EQ(edge.start->id, 1);
        EXPECT_EQ(edge.end->id, 2);
        EXPECT_EQ(line.getSegmentPoints(), (std::vector<double>{2, 0, 0, 3, 0, 0}));
    }
}

TEST(Point, IdentifiersSlotsAndGaps) {
    zt_Point points;
    EXPECT_EQ(points.getObjectType(), TYPE_POINT);
    EXPECT_EQ(points.getMaterialMode(), 0);
    EXPECT_NE(points.getPalette(), nullptr);
    EXPECT_EQ(points.getPointCount(), 0);
    EXPECT_TRUE(points.isContiguous());

    EXPECT_EQ(points.addPoint({1, 0, 0}), 1);
    EXPECT_EQ(points.addPoint({2, 0, 0}), 2);
    EXPECT_EQ(points.addPoint({3, 0, 0}), 3);
    EXPECT_TRUE(points.isContiguous());
    EXPECT_EQ(points.getSlotCount(), 3);
    // Positions are indexed by slot, so identifier 2 is entry 1.
    EXPECT_EQ(points.getPositions()[1].x, 2.0f);

    EXPECT_TRUE(points.removePoint(2));
    EXPECT_FALSE(points.removePoint(2));
    EXPECT_FALSE(points.isContiguous());
    EXPECT_EQ(points.getPointCount(), 2);
    // Removal keeps the slot and turns its flag to 0, so the points after it keep their places and
    // identifiers.
    EXPECT_EQ(points.getDrawFlags(), (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_FALSE(points.setPointPosition(2, {9, 9, 9}));
    // A removed point reads as a default vector, neither its old position nor the refused (9, 9,
    // 9).
    EXPECT_TRUE(points.getPointPosition(2) == zt_Vector());

    // The released identifier comes back first, in its old slot.
    EXPECT_EQ(points.addPoint({5, 5, 5}), 2);
    EXPECT_TRUE(points.isContiguous());
    EXPECT_TRUE(points.getPointPosition(2) == zt_Vector(5, 5, 5));

    EXPECT_TRUE(points.setPointMaterialID(3, 4));
    EXPECT_EQ(points.getPointMaterialID(3), 4);
    EXPECT_EQ(points.getMaterialIDs(), (std::vector<int32_t>{-1, -1, 4}));
    // An unknown identifier gives the same -1 as a point without a material, so the result alone
    // cannot tell them apart.
    EXPECT_EQ(points.getPointMaterialID(7), -1);
    EXPECT_FALSE(points.setPointMaterialID(0, 1));

    points.pushPaletteMaterial(green());
    points.clearAll(true);
    EXPECT_EQ(points.getSlotCount(), 0);
    EXPECT_EQ(points.getPaletteSize(), 0);
    // Clearing drops the slots themselves, so numbering restarts at 1 instead of going on with 4.
    EXPECT_EQ(points.addPoint({0, 0, 0}), 1);
}
