#pragma once
// The Wavefront OBJ reader: faces grouped by object and material become face sets under the
// root, materials come from the MTL files the OBJ names, pictures from their map_Kd.

#include "MeshContent_internal.h"

#include <string>
#include <vector>

namespace zt_meshfile_internal {

// Reads the OBJ whose bytes are given (path names it, for the files beside it) into content,
// under its root; false, reported, when the file cannot be drawn.
bool readObj(const std::string& path, const std::vector<unsigned char>& bytes, Budget& budget,
             SkipReports& skips, Content& content);

} // namespace zt_meshfile_internal
