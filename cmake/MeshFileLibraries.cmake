# The mesh-file readers' libraries: tinyobjloader, and tinygltf with nlohmann's JSON (its
# pictures go to the toolkit's own readers, so it needs no stb_image). Each is a header that holds its implementation, which the toolkit compiles into
# itself (toolkit/zt/meshfile), so no build links them as libraries. Both builds take the headers
# of Debian's packages. A cross build must not be handed the build machine's /usr/include, which
# would put that C library's headers before the cross compiler's own, so the headers are copied
# into a folder of the build, and only that folder is searched.
include_guard(GLOBAL)

find_path(ZT_MESHFILE_HEADER_ROOT tiny_gltf.h NO_CMAKE_FIND_ROOT_PATH
    DOC "Folder holding tiny_obj_loader.h, tiny_gltf.h and nlohmann/ (scripts/setup installs them)")
foreach(header tiny_obj_loader.h tiny_gltf.h nlohmann/json.hpp)
    if(NOT ZT_MESHFILE_HEADER_ROOT OR NOT EXISTS ${ZT_MESHFILE_HEADER_ROOT}/${header})
        message(FATAL_ERROR "${header} not found: scripts/setup installs the mesh-file libraries")
    endif()
endforeach()

set(ZT_MESHFILE_INCLUDE_DIR ${PROJECT_BINARY_DIR}/meshfile-headers)
file(COPY ${ZT_MESHFILE_HEADER_ROOT}/tiny_obj_loader.h ${ZT_MESHFILE_HEADER_ROOT}/tiny_gltf.h
    ${ZT_MESHFILE_HEADER_ROOT}/nlohmann DESTINATION ${ZT_MESHFILE_INCLUDE_DIR})
