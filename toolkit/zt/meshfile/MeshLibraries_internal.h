#pragma once
// The glTF library as the toolkit builds it, the same for its implementation and its users: no
// file system of its own (the readers hand it files through the platform layer, within their
// budget), and no picture decoder (pictures go to the toolkit's own readers, which bound what a
// picture may cost; the library's stb_image inflates a PNG without bound).

#define TINYGLTF_NO_FS
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
