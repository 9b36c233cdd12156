#pragma once
// A point of a picture, as textures and textured meshes name it: two packed floats, laid out as
// OpenGL reads texture coordinate arrays.

// s from the picture's left edge (0) to its right edge (1), t from its bottom row (0) to its top
// row (1); always relative to the picture, never to the power-of-two storage it lies in. Values
// outside 0..1 repeat the picture.
struct zt_TexCoord {
    float s = 0.0f;
    float t = 0.0f;

    // Squared distance of the components below 1e-12.
    bool operator==(const zt_TexCoord& other) const {
        const float ds = s - other.s;
        const float dt = t - other.t;
        return ds * ds + dt * dt < 1e-12;
    }
    bool operator!=(const zt_TexCoord& other) const { return !(*this == other); }
};
