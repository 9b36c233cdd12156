/*
 * Turns checked mesh data into flat float and index arrays, and keeps face and vertex normals in
 * step with later vertex moves. Both builders validate their input before the old mesh is wiped,
 * then fill the arrays and derive the edges. A move is only recorded; the next update recomputes
 * the faces around the moved vertices, and each recomputed face marks its corners stale for the
 * vertex normal pass. An empty normal array means that a full computation is owed, which is how a
 * new mesh invalidates old results. Face normals must be current before vertex normals are summed
 * from them.
 */
#include <zt/shape/IndexFaceSet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Face and vertex counts whose arrays an int32 index can still address.
bool countsFit(int faces, int corners, int vertices) {
    if (faces <= 0 || (corners != 3 && corners != 4) || vertices < 3) return false;
    // Dividing the limit instead of multiplying the counts avoids int overflow: with quads the
    // largest accepted face count is 2147483647 / 4 = 536870911.
    return faces <= INT32_MAX / corners;
}

zt_FVector toFloat(const zt_Vector& v) {
    zt_FVector f;
    f = v;
    return f;
}

} // namespace

zt_IndexFaceSet::zt_IndexFaceSet() {
    setObjectType(TYPE_INDEXFACESET);
    // The base holds just a pointer, so it is aimed at this object's own member; palette calls
    // made through the base then act on it.
    setPalette(&palette);
}

zt_IndexFaceSet::~zt_IndexFaceSet() = default;

int zt_IndexFaceSet::getCornerCount() const {
    switch (faceType) {
    case FACE_TRIANGLE:
        return 3;
    case FACE_QUAD:
        return 4;
    default:
        return 0;
    }
}

// Wipes the old mesh and sizes the arrays for the new one, or returns false before touching
// anything. Callers must finish their own checks first and then fill positions and faceIndices,
// which are only placeholders here.
bool zt_IndexFaceSet::allocate(int faces, int corners, int vertices) {
    if (!countsFit(faces, corners, vertices)) return false;
    positions.assign(static_cast<std::size_t>(vertices), zt_FVector());
    // Emptying these arrays, rather than resizing them, is what makes the next update take its
    // full path instead of the incremental one.
    vertexNormals.clear();
    faceNormals.clear();
    textureCoords.clear();
    faceIndices.assign(static_cast<std::size_t>(faces) * static_cast<std::size_t>(corners), 0);
    edges.clear();
    // The vertex-to-face table describes the old topology; while empty it is rebuilt on first
    // need.
    vertexFaces.clear();
    vertexNormalStale.clear();
    staleVertices.clear();
    facePending.clear();
    // Moves recorded on the previous mesh name its vertices, not this one's.
    movedVertices.clear();
    vertexMoved.assign(static_cast<std::size_t>(vertices), 0);
    faceMaterialIDs.assign(static_cast<std::size_t>(faces), -1);
    faceMaterialIDsInUse = false;
    faceType = corners == 3 ? FACE_TRIANGLE : FACE_QUAD;
    faceCount = faces;
    vertexCount = vertices;
    return true;
}

bool zt_IndexFaceSet::buildMesh(const std::vector<zt_Vector>* newPositions,
                                const std::vector<std::vector<int32_t>>* faces,
                                const std::vector<int32_t>* materialIDs, int32_t) {
    if (!newPositions || !faces) return false;
    if (faces->empty()) return true;
    const std::size_t corners = faces->front().size();
    if (corners != 3 && corners != 4) return false;
    if (faces->size() > static_cast<std::size_t>(INT32_MAX) ||
        newPositions->size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    const auto vertices = static_cast<int64_t>(newPositions->size());
    // Every face is checked before allocate runs, so a bad index in the last face still leaves the
    // current mesh intact.
    for (const auto& face : *faces) {
        if (face.size() != corners) return false;
        for (const int32_t index : face)
            if (index < 1 || index > vertices) return false;
    }
    if (!allocate(static_cast<int>(faces->size()), static_cast<int>(corners),
                  static_cast<int>(vertices)))
        return false;

    for (std::size_t i = 0; i < newPositions->size(); ++i)
        positions[i] = (*newPositions)[i];
    std::size_t k = 0;
    // Converts the 1-based input to the 0-based storage: a face 1, 2, 3 is stored as 0, 1, 2.
    for (const auto& face : *faces)
        for (const int32_t index : face)
            faceIndices[k++] = index - 1;
    buildEdges();
    updateVertexNormals();

    // Must come after allocate, which resets the identifiers to -1 and the flag to false. A list
    // of the wrong length is ignored and the build still succeeds.
    if (materialIDs && materialIDs->size() == faces->size()) {
        faceMaterialIDs = *materialIDs;
        faceMaterialIDsInUse = true;
    }
    return true;
}

bool zt_IndexFaceSet::buildMeshFlat(int faces, int corners, const std::vector<int32_t>& indices,
                                    int vertices, const std::vector<zt_Vector>& newPositions,
                                    int origin) {
    if (!countsFit(faces, corners, vertices)) return false;
    const std::size_t indexCount =
        static_cast<std::size_t>(faces) * static_cast<std::size_t>(corners);
    // Longer arrays are accepted; entries past the stated counts are neither checked nor read.
    if (indices.size() < indexCount || newPositions.size() < static_cast<std::size_t>(vertices))
        return false;
    for (std::size_t i = 0; i < indexCount; ++i) {
        // The subtraction is done in 64 bits because an extreme index minus the origin could
        // overflow an int32 before the range check sees it.
        const int64_t index = int64_t{indices[i]} - origin;
        if (index < 0 || index >= vertices) return false;
    }
    if (!allocate(faces, corners, vertices)) return false;

    for (int i = 0; i < vertices; ++i)
        positions[static_cast<std::size_t>(i)] = newPositions[static_cast<std::size_t>(i)];
    for (std::size_t i = 0; i < indexCount; ++i)
        faceIndices[i] = static_cast<int32_t>(int64_t{indices[i]} - origin);
    buildEdges();
    return true;
}

// Walks the sides of each face and files each side under its smaller vertex, so a side shared by
// two faces, which meet it in opposite directions, is stored once. The single quad 0, 1, 3, 2
// gives the pairs (0,1), (0,2), (1,3), (2,3).
void zt_IndexFaceSet::buildEdges() {
    // Per vertex, the larger neighbours it shares an edge with, in order of first appearance.
    std::vector<std::vector<int32_t>> larger(static_cast<std::size_t>(vertexCount));
    const int corners = getCornerCount();
    for (int f = 0; f < faceCount; ++f) {
        const int32_t* face = &faceIndices[static_cast<std::size_t>(f) * corners];
        for (int k = 0; k < corners; ++k) {
            const int32_t a = face[k];
            // The modulo closes the outline, joining the last corner back to the first.
            const int32_t b = face[(k + 1) % corners];
            auto& list = larger[static_cast<std::size_t>(std::min(a, b))];
            const int32_t other = std::max(a, b);
            if (std::find(list.begin(), list.end(), other) == list.end()) list.push_back(other);
        }
    }
    edges.clear();
    for (std::size_t v = 0; v < larger.size(); ++v)
        for (const int32_t other : larger[v]) {
            edges.push_back(static_cast<int32_t>(v));
            edges.push_back(other);
        }
}

// Inverts faceIndices into a list of faces per vertex. Faces are appended in increasing order, the
// same order in which the full vertex normal pass adds them up, so both passes sum a vertex's
// normals alike.
void zt_IndexFaceSet::buildVertexFaces() {
    vertexFaces.assign(static_cast<std::size_t>(vertexCount), {});
    const int corners = getCornerCount();
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < corners; ++k)
            vertexFaces[static_cast<std::size_t>(
                            faceIndices[static_cast<std::size_t>(f) * corners + k])]
                .push_back(f);
}

void zt_IndexFaceSet::computeFaceNormal(int face) {
    auto& pending = facePending[static_cast<std::size_t>(face)];
    // A face touching several moved vertices is requested once for each of them; the byte cleared
    // below makes the later requests return at once.
    if (!pending) return;
    const int corners = getCornerCount();
    const int32_t* index = &faceIndices[static_cast<std::size_t>(face) * corners];
    zt_Vector normal;
    if (corners == 3) {
        const zt_Vector p0 = positions[static_cast<std::size_t>(index[0])];
        const zt_Vector p1 = positions[static_cast<std::size_t>(index[1])];
        const zt_Vector p2 = positions[static_cast<std::size_t>(index[2])];
        // The cross product of consecutive sides points towards the viewer who sees the corners
        // counter-clockwise: (0,0,0), (1,0,0), (1,1,0) gives (0,0,1).
        normal = cross(p1 - p0, p2 - p1);
    } else {
        // Each corner's turn votes; corners turning against the majority (a concave or twisted
        // quad) are flipped so that they strengthen rather than cancel the result.
        zt_Vector ring[6];
        // Six entries repeat the first two corners, so that ring[k + 2] stays in range at k = 3,
        // where it is corner 1 again.
        for (int k = 0; k < 6; ++k)
            ring[k] = positions[static_cast<std::size_t>(index[k % 4])];
        zt_Vector turn[4];
        zt_Vector sum;
        for (int k = 0; k < 4; ++k) {
            turn[k] = cross(ring[k + 1] - ring[k], ring[k + 2] - ring[k + 1]);
            sum += turn[k];
        }
        // For the concave quad (0,0), (4,0), (1,1), (0,4) the z turns are 4, -8, 4 and 16, summing
        // to 16; the -8 is flipped and the total becomes 32, still along +z.
        for (int k = 0; k < 4; ++k)
            normal += dot(turn[k], sum) < 0.0 ? -turn[k] : turn[k];
    }
    normal.normalize();
    faceNormals[static_cast<std::size_t>(face)] = toFloat(normal);
    pending = 0;
    // Without vertex normals there is nothing to mark, as the full pass will compute them all.
    // Otherwise each corner is queued, not just the moved one, because its sum includes this face;
    // the byte keeps a vertex from being queued twice.
    if (!vertexNormals.empty()) {
        for (int k = 0; k < corners; ++k) {
            auto& stale = vertexNormalStale[static_cast<std::size_t>(index[k])];
            if (!stale) staleVertices.push_back(index[k]);
            stale = 1;
        }
    }
}

void zt_IndexFaceSet::computeAllFaceNormals() {
    faceNormals.assign(static_cast<std::size_t>(faceCount), zt_FVector());
    // All bytes are set first because computeFaceNormal skips a face whose byte is clear.
    facePending.assign(static_cast<std::size_t>(faceCount), 1);
    for (int f = 0; f < faceCount; ++f)
        computeFaceNormal(f);
    // Every face is fresh now, so no recorded move is still owed an update.
    movedVertices.clear();
    std::fill(vertexMoved.begin(), vertexMoved.end(), 0);
    positionsMoved = false;
}

void zt_IndexFaceSet::computeAllVertexNormals() {
    // Brings moved faces up to date too, not only missing ones: vertex normals summed from
    // stale face normals would be wrong until the next move.
    updateFaceNormals();
    std::vector<zt_Vector> sums(static_cast<std::size_t>(vertexCount));
    const int corners = getCornerCount();
    for (int f = 0; f < faceCount; ++f) {
        // Unit normals are added, so each face counts equally whatever its area. A box corner sums
        // (1,0,0), (0,1,0) and (0,0,1), giving about 0.577 per component.
        const zt_Vector normal = faceNormals[static_cast<std::size_t>(f)];
        for (int k = 0; k < corners; ++k)
            sums[static_cast<std::size_t>(
                faceIndices[static_cast<std::size_t>(f) * corners + k])] += normal;
    }
    vertexNormals.resize(static_cast<std::size_t>(vertexCount));
    for (std::size_t v = 0; v < sums.size(); ++v) {
        sums[v].normalize();
        vertexNormals[v] = toFloat(sums[v]);
    }
    vertexNormalStale.assign(static_cast<std::size_t>(vertexCount), 0);
    staleVertices.clear();
}

// Redoes the sums for the queued vertices alone. The face normals must already be up to date and
// vertexNormals filled, which updateVertexNormals ensures before calling.
void zt_IndexFaceSet::recomputeStaleVertexNormals() {
    if (vertexFaces.empty()) buildVertexFaces();
    for (const int32_t stale : staleVertices) {
        const auto v = static_cast<std::size_t>(stale);
        zt_Vector sum;
        for (const int32_t f : vertexFaces[v])
            sum += zt_Vector(faceNormals[static_cast<std::size_t>(f)]);
        sum.normalize();
        vertexNormals[v] = toFloat(sum);
        vertexNormalStale[v] = 0;
    }
    staleVertices.clear();
}

bool zt_IndexFaceSet::setVertexPosition(int id, const zt_Vector& position, int origin) {
    // Without a mesh vertexCount is -1, so the range check below refuses every id.
    const int64_t i = int64_t{id} - origin;
    if (i < 0 || i >= vertexCount) return false;
    const auto at = static_cast<std::size_t>(i);
    positions[at] = position;
    positionsMoved = true;
    // Moving the same vertex repeatedly before an update leaves one entry in the list, and the
    // update uses the last position.
    if (!vertexMoved[at]) {
        vertexMoved[at] = 1;
        movedVertices.push_back(static_cast<int32_t>(i));
    }
    return true;
}

bool zt_IndexFaceSet::setVertexNormals(const std::vector<zt_Vector>& normals) {
    if (faceCount < 0 || normals.size() != static_cast<std::size_t>(vertexCount)) return false;
    // Face normals computed after these would mark every vertex stale and replace what was
    // given with derived normals.
    updateFaceNormals();
    vertexNormals.resize(normals.size());
    for (std::size_t v = 0; v < normals.size(); ++v) {
        zt_Vector n = normals[v];
        n.normalize();
        vertexNormals[v] = toFloat(n);
    }
    // Clears marks left by earlier moves, since the next smooth update would otherwise overwrite
    // the given normals at those vertices.
    vertexNormalStale.assign(normals.size(), 0);
    staleVertices.clear();
    return true;
}

bool zt_IndexFaceSet::setTextureCoords(const std::vector<zt_TexCoord>& coords) {
    if (faceCount < 0 || coords.size() != static_cast<std::size_t>(vertexCount)) return false;
    textureCoords = coords;
    return true;
}

bool zt_IndexFaceSet::setVertexTextureCoord(int id, const zt_TexCoord& coord, int origin) {
    const int64_t i = int64_t{id} - origin;
    // Checking against the coordinate array covers both cases: it is empty when no coordinates are
    // set and otherwise has one entry per vertex.
    if (i < 0 || i >= static_cast<int64_t>(textureCoords.size())) return false;
    textureCoords[static_cast<std::size_t>(i)] = coord;
    return true;
}

zt_TexCoord zt_IndexFaceSet::getVertexTextureCoord(int id) const {
    if (id < 0 || id >= static_cast<int>(textureCoords.size())) return zt_TexCoord();
    return textureCoords[static_cast<std::size_t>(id)];
}

// Does a full pass when no face normals exist, nothing when no vertex has moved, and otherwise
// recomputes just the faces around the moved vertices. Vertex normals are left as they are, with
// the affected ones queued as stale.
void zt_IndexFaceSet::updateFaceNormals() {
    if (faceCount < 0) return;
    if (faceNormals.empty()) {
        computeAllFaceNormals();
        return;
    }
    if (!positionsMoved) return;
    if (vertexFaces.empty()) buildVertexFaces();
    // Outside a pass every pending byte is clear; mark just the faces this pass owes.
    for (const int32_t v : movedVertices)
        for (const int32_t f : vertexFaces[static_cast<std::size_t>(v)])
            facePending[static_cast<std::size_t>(f)] = 1;
    // Marking was finished in a separate loop so that a face shared by two moved vertices is not
    // marked again after it has been computed.
    for (const int32_t v : movedVertices) {
        for (const int32_t f : vertexFaces[static_cast<std::size_t>(v)])
            computeFaceNormal(f);
        vertexMoved[static_cast<std::size_t>(v)] = 0;
    }
    movedVertices.clear();
    positionsMoved = false;
}

void zt_IndexFaceSet::updateVertexNormals() {
    if (faceCount < 0) return;
    if (vertexNormals.empty()) {
        computeAllVertexNormals();
        return;
    }
    if (positionsMoved) updateFaceNormals();
    // Also after a flat update has already taken the moves: it left these vertices stale.
    if (!staleVertices.empty()) recomputeStaleVertexNormals();
}

// After buildMeshFlat the first call yields face normals only, and a second call adds the vertex
// normals; from then on each call keeps both current.
void zt_IndexFaceSet::updateNormals() {
    if (faceNormals.empty())
        updateFaceNormals();
    else
        updateVertexNormals();
}

zt_Vector zt_IndexFaceSet::getVertexPosition(int id) const {
    if (id < 0 || id >= vertexCount) return zt_Vector();
    // The value comes back from float storage, so it can differ by rounding from the position that
    // was set.
    return positions[static_cast<std::size_t>(id)];
}

int zt_IndexFaceSet::getFaceIndex(int face, int corner) const {
    const int corners = getCornerCount();
    if (corners == 0 || face < 0 || face >= faceCount || corner < 0 || corner >= corners) return -1;
    // Corners lie face after face: corner 1 of quad 2 is at 2 * 4 + 1 = 9.
    return faceIndices[static_cast<std::size_t>(face) * corners + corner];
}

std::vector<int32_t> zt_IndexFaceSet::getFaceIndices(int face) const {
    const int corners = getCornerCount();
    if (corners == 0 || face < 0 || face >= faceCount) return {};
    const auto first = faceIndices.begin() + static_cast<std::ptrdiff_t>(face) * corners;
    // Returns a copy, which stays valid when the mesh is later rebuilt.
    return std::vector<int32_t>(first, first + corners);
}
