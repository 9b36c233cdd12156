// The primitive generators of zt_IndexFaceSet. Their vertex and face order is fixed: edge order,
// normals and the outward winding follow from it.

#include <zt/shape/IndexFaceSet.h>

#include <cmath>
#include <cstddef>

namespace {

constexpr double GENERATOR_PI = 3.141592653589793;

// Signs (halves) of the box corners and the corners of its faces, each wound counter-clockwise
// seen from outside: +z, -z, +x, -x, +y, -y.
constexpr double BLOCK_SIGNS[8][3] = {
    {+0.5, +0.5, +0.5}, {-0.5, +0.5, +0.5}, {+0.5, -0.5, +0.5}, {-0.5, -0.5, +0.5},
    {+0.5, +0.5, -0.5}, {-0.5, +0.5, -0.5}, {+0.5, -0.5, -0.5}, {-0.5, -0.5, -0.5},
};
constexpr int32_t BLOCK_FACES[6][4] = {
    {0, 1, 3, 2}, {4, 6, 7, 5}, {2, 6, 4, 0}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6},
};

} // namespace

bool zt_IndexFaceSet::generateSphere(int d, double r) {
    if (d < 1 || d > ZT_SPHERE_MAX_DIVISION) return false;
    const int n = 4 * d;
    const int rings = 2 * d - 1;
    const int vertices = rings * n + 2;
    const int faces = 16 * d * d - 8 * d;

    std::vector<zt_Vector> points;
    points.reserve(static_cast<std::size_t>(vertices));
    points.emplace_back(0.0, r, 0.0);
    for (int i = 0; i < rings; ++i) {
        const double phi = (i + 1) * GENERATOR_PI / (2 * d);
        const double ringRadius = std::sin(phi) * r;
        const double height = std::cos(phi) * r;
        for (int j = 0; j < n; ++j) {
            const double theta = j * GENERATOR_PI / (2 * d);
            points.emplace_back(ringRadius * std::cos(theta), height, ringRadius * std::sin(theta));
        }
    }
    points.emplace_back(0.0, -r, 0.0);

    const int32_t south = vertices - 1;
    const int32_t lastRing = 1 + n * (rings - 1);
    std::vector<int32_t> indices;
    indices.reserve(static_cast<std::size_t>(faces) * 3);
    auto triangle = [&indices](int32_t a, int32_t b, int32_t c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    };
    for (int k = 0; k < n; ++k)
        triangle(0, 1 + (k + 1) % n, 1 + k);
    for (int k = 0; k < n; ++k)
        triangle(south, lastRing + k, lastRing + (k + 1) % n);
    for (int b = 0; b < rings - 1; ++b)
        for (int k = 0; k < n; ++k) {
            const int32_t a = 1 + n * b + k;
            const int32_t c = 1 + n * b + (k + 1) % n;
            triangle(a, c, c + n);
            triangle(a, c + n, a + n);
        }

    // The same result as building from face lists: edges, then every face and vertex normal.
    if (!buildMeshFlat(faces, 3, indices, vertices, points, 0)) return false;
    updateVertexNormals();
    return true;
}

void zt_IndexFaceSet::generateBlock(double x, double y, double z) {
    std::vector<zt_Vector> points;
    for (const auto& sign : BLOCK_SIGNS)
        points.emplace_back(x * sign[0], y * sign[1], z * sign[2]);
    std::vector<int32_t> indices;
    for (const auto& face : BLOCK_FACES)
        indices.insert(indices.end(), face, face + 4);
    buildMeshFlat(6, 4, indices, 8, points, 0);
}
