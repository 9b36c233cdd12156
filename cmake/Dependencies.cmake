# The system libraries the toolkit builds on, found the same way for the toolkit's own build
# and for a game that uses the installed package.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(JPEG REQUIRED)

if(WIN32)
    # The Windows builds of the libraries are static, except OpenAL Soft and freealut, which
    # are DLLs; static libvorbisfile needs libvorbis and libogg named after it.
    pkg_check_modules(ZT_AUDIO REQUIRED IMPORTED_TARGET openal freealut vorbisfile vorbis ogg)
    # What a static FLTK needs of Windows beyond the compilers' default libraries. Its headers
    # test WIN32, which compilers in strict standard mode leave undefined.
    set(ZT_FLTK_SYSTEM_LIBRARIES comctl32 ws2_32 ole32 uuid gdi32)
    set(ZT_FLTK_DEFINITIONS WIN32)
    # The multimedia timer's resolution, the desktop window manager's view of other windows, and
    # the shell's known folders.
    set(ZT_PLATFORM_LIBRARIES winmm dwmapi shell32 ole32)
else()
    find_package(Fontconfig REQUIRED)
    find_package(X11 REQUIRED)
    pkg_check_modules(ZT_AUDIO REQUIRED IMPORTED_TARGET openal freealut vorbisfile ogg)
    set(ZT_FLTK_SYSTEM_LIBRARIES X11::X11)
    set(ZT_FLTK_DEFINITIONS "")
    set(ZT_PLATFORM_LIBRARIES Fontconfig::Fontconfig X11::X11)
endif()

# FLTK 1.3 ships no CMake package on Debian, nor one that a static Windows build could use as
# it is; its two libraries and headers are found directly.
find_library(ZT_FLTK_LIBRARY fltk REQUIRED)
find_library(ZT_FLTK_GL_LIBRARY fltk_gl REQUIRED)
find_path(ZT_FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)

if(NOT TARGET zt_deps::fltk)
    add_library(zt_deps::fltk INTERFACE IMPORTED)
    set_target_properties(zt_deps::fltk PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${ZT_FLTK_INCLUDE_DIR}
        INTERFACE_COMPILE_DEFINITIONS "${ZT_FLTK_DEFINITIONS}"
        INTERFACE_LINK_LIBRARIES "${ZT_FLTK_GL_LIBRARY};${ZT_FLTK_LIBRARY};${ZT_FLTK_SYSTEM_LIBRARIES}")
endif()
if(NOT TARGET zt_deps::audio)
    add_library(zt_deps::audio INTERFACE IMPORTED)
    set_target_properties(zt_deps::audio PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::ZT_AUDIO)
endif()
if(NOT TARGET zt_deps::platform)
    add_library(zt_deps::platform INTERFACE IMPORTED)
    set_target_properties(zt_deps::platform PROPERTIES
        INTERFACE_LINK_LIBRARIES "${ZT_PLATFORM_LIBRARIES}")
endif()
