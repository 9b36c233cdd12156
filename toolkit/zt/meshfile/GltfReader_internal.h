#pragma once
// The glTF 2.0 reader: the default scene's node tree becomes a tree of models with the nodes'
// transforms, each triangle primitive a face set with its normals and base colour texture
// coordinates, each material the base colour factor, emission and base colour texture.

#include "MeshContent_internal.h"

#include <string>
#include <vector>

namespace zt_meshfile_internal {

// Reads the glTF (JSON text) or GLB (binary) file whose bytes are given into content, under its
// root; path names the file, for the buffers and pictures beside it. False, reported, when the
// file cannot be drawn.
bool readGltf(const std::string& path, const std::vector<unsigned char>& bytes, bool binary,
              Budget& budget, SkipReports& skips, Content& content);

} // namespace zt_meshfile_internal
