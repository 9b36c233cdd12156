// The implementations of the mesh-file libraries, which their headers hold, compiled once into
// the toolkit.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#define TINYGLTF_IMPLEMENTATION
#include "MeshLibraries_internal.h"
