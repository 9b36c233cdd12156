#pragma once
// The toolkit's polygon mesh: float positions and triangles or quads given by 32-bit vertex
// indices, stored in the layout OpenGL reads, with face normals, vertex normals and the edge list
// derived lazily, and optional texture coordinates per vertex.

#include <zt/math/Vector.h>
#include <zt/shape/ParserData.h>
#include <zt/shape/Shape.h>
#include <zt/shape/TexCoord.h>

#include <cstdint>
#include <vector>

// Corners per face: none (no mesh), 3 or 4.
enum zt_FaceType : int32_t {
    FACE_NONE = 0,
    FACE_TRIANGLE = 1,
    FACE_QUAD = 2,
};

// Largest sphere division generateSphere accepts (about two million vertices).
constexpr int ZT_SPHERE_MAX_DIVISION = 512;

class zt_IndexFaceSet : public zt_ParserData {
public:
    // An empty mesh: counts -1 (reported as 0), face type none, empty palette.
    zt_IndexFaceSet();
    ~zt_IndexFaceSet() override;
    // Not copyable: models and drawers hold pointers to a face set and its arrays.
    zt_IndexFaceSet(const zt_IndexFaceSet&) = delete;
    zt_IndexFaceSet& operator=(const zt_IndexFaceSet&) = delete;

    // Replaces the mesh with positions and faces of 1-based indices (all faces 3 or all 4
    // corners), builds the edges and all normals; materialIDs is used only with one entry per
    // face. An empty face list changes nothing (true); bad input changes nothing (false).
    bool buildMesh(const std::vector<zt_Vector>* positions,
                   const std::vector<std::vector<int32_t>>* faces,
                   const std::vector<int32_t>* materialIDs = nullptr, int32_t flag = 0) override;
    // Replaces the mesh with faceCount faces of corners (3 or 4) indices counted from origin
    // (0 or 1) and vertexCount positions; builds the edges, leaves the normals to the lazy
    // update. False (mesh unchanged) for bad counts, short arrays or an index out of range.
    bool buildMeshFlat(int faceCount, int corners, const std::vector<int32_t>& indices,
                       int vertexCount, const std::vector<zt_Vector>& positions, int origin);

    // A latitude-longitude sphere around the origin, 4 * division columns and 2 * division - 1
    // rings, with edges and all normals. False (mesh unchanged) for a division outside
    // 1 .. ZT_SPHERE_MAX_DIVISION.
    bool generateSphere(int division, double radius);
    // An axis-aligned box of full extents x, y, z around the origin: 8 vertices, 6 quads wound
    // outward, 12 edges; normals are left to the lazy update.
    void generateBlock(double x, double y, double z);

    // Moves vertex id - origin; false when that is outside the mesh. Normals follow lazily.
    bool setVertexPosition(int id, const zt_Vector& position, int origin = 0);

    // Vertex normals given rather than derived (a mesh file's), one per vertex, stored
    // normalised (a zero normal stays zero); the face normals are brought up to date first.
    // From then on they follow the usual rules: a moved vertex gets derived normals for itself
    // and the vertices of the faces around it. False (unchanged) without a mesh or with a count
    // other than the vertex count.
    bool setVertexNormals(const std::vector<zt_Vector>& normals);

    // ---- texture coordinates (none until given; every builder drops them, as it drops the
    // normals) ----
    // One coordinate per vertex; false (unchanged) without a mesh or with another count.
    bool setTextureCoords(const std::vector<zt_TexCoord>& coords);
    // Changes the coordinate of vertex id - origin alone; false outside the mesh or while it has
    // no texture coordinates.
    bool setVertexTextureCoord(int id, const zt_TexCoord& coord, int origin = 0);
    // One per vertex or none, laid out for glTexCoordPointer (2 floats, tightly packed).
    const std::vector<zt_TexCoord>& getTextureCoords() const { return textureCoords; }
    bool hasTextureCoords() const { return !textureCoords.empty(); }
    // The coordinate of vertex id (0-based); (0, 0) outside the mesh or without coordinates.
    zt_TexCoord getVertexTextureCoord(int id) const;

    // Brings the face normals up to date (flat shading).
    void updateFaceNormals();
    // Brings the vertex normals, and the face normals they come from, up to date (smooth
    // shading).
    void updateVertexNormals();
    // Face normals when there are none yet, otherwise vertex normals.
    void updateNormals();

    int getVertexCount() const { return vertexCount < 0 ? 0 : vertexCount; }
    int getFaceCount() const { return faceCount < 0 ? 0 : faceCount; }
    zt_FaceType getFaceType() const { return faceType; }
    // 3 or 4, 0 without a mesh.
    int getCornerCount() const;
    // Number of index pairs in the edge list.
    int getEdgeCount() const { return static_cast<int>(edges.size() / 2); }

    // Position of vertex id (0-based); the zero vector outside the mesh.
    zt_Vector getVertexPosition(int id) const;
    // 0-based vertex index at a face's corner; -1 outside the mesh or the face's corners.
    int getFaceIndex(int face, int corner) const;
    // A face's vertex indices in corner order; empty outside the mesh.
    std::vector<int32_t> getFaceIndices(int face) const;

    // Arrays for the drawers, laid out for glVertexPointer, glNormalPointer and glDrawElements:
    // one position per vertex; one vertex normal per vertex or none; one face normal per face or
    // none; corners-per-face indices per face; two indices per edge, the smaller first.
    const std::vector<zt_FVector>& getPositions() const { return positions; }
    const std::vector<zt_FVector>& getVertexNormals() const { return vertexNormals; }
    const std::vector<zt_FVector>& getFaceNormals() const { return faceNormals; }
    const std::vector<int32_t>& getIndices() const { return faceIndices; }
    const std::vector<int32_t>& getEdges() const { return edges; }
    // One palette material identifier per face (-1: the model's material).
    const std::vector<int32_t>& getFaceMaterialIDs() const { return faceMaterialIDs; }
    // True when a builder supplied the face material identifiers.
    bool isFaceMaterialIDsInUse() const { return faceMaterialIDsInUse; }

private:
    bool allocate(int faces, int corners, int vertices);
    void buildEdges();
    void buildVertexFaces();
    void computeFaceNormal(int face);
    void computeAllFaceNormals();
    void computeAllVertexNormals();
    void recomputeStaleVertexNormals();

    zt_Palette palette;
    std::vector<zt_FVector> positions;
    std::vector<zt_FVector> vertexNormals;
    std::vector<zt_FVector> faceNormals;
    std::vector<zt_TexCoord> textureCoords;
    std::vector<int32_t> faceIndices;
    std::vector<int32_t> edges;
    std::vector<std::vector<int32_t>> vertexFaces;
    bool positionsMoved = true;
    std::vector<uint8_t> vertexNormalStale;
    // The vertices whose stale byte is set, so that an update after a few moves touches only
    // them; kept across a flat update so that the next smooth one still finds them.
    std::vector<int32_t> staleVertices;
    std::vector<uint8_t> facePending;
    std::vector<int32_t> movedVertices;
    // Per vertex: 1 while it is in movedVertices, so that recording a move stays constant time.
    std::vector<uint8_t> vertexMoved;
    std::vector<int32_t> faceMaterialIDs;
    bool faceMaterialIDsInUse = false;
    int32_t vertexCount = -1;
    int32_t faceCount = -1;
    zt_FaceType faceType = FACE_NONE;
};
