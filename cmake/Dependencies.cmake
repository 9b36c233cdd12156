# The system libraries the toolkit builds on, found the same way for the toolkit's own build
# and for a game that uses the installed package; and zt_copy_runtime_dlls() for the DLLs of a
# program on Windows.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(JPEG REQUIRED)

if(WIN32)
    # The Windows builds of the libraries are static, except OpenAL Soft and freealut, which
    # are DLLs; static libvorbisfile needs libvorbis and libogg named after it.
    pkg_check_modules(ZT_AUDIO REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
    pkg_check_modules(ZT_OPENAL REQUIRED openal)
    pkg_check_modules(ZT_ALUT REQUIRED freealut)
    pkg_get_variable(ZT_OPENAL_PREFIX openal prefix)
    # The DLLs themselves: an installed toolkit's own copies first, which it ships beside its
    # programs, then those of the libraries' build. Named as their own builds name them, and as
    # MSYS2's packages do.
    set(ZT_DLL_HINTS ${CMAKE_CURRENT_LIST_DIR}/../../../bin ${ZT_OPENAL_PREFIX}/bin)
    find_file(ZT_OPENAL_DLL NAMES OpenAL32.dll libopenal-1.dll HINTS ${ZT_DLL_HINTS}
        PATH_SUFFIXES bin REQUIRED)
    find_file(ZT_ALUT_DLL NAMES libalut.dll libalut-0.dll HINTS ${ZT_DLL_HINTS}
        PATH_SUFFIXES bin REQUIRED)
    find_library(ZT_OPENAL_IMPORT_LIBRARY NAMES OpenAL32 openal HINTS ${ZT_OPENAL_LIBRARY_DIRS}
        REQUIRED)
    find_library(ZT_ALUT_IMPORT_LIBRARY NAMES alut HINTS ${ZT_ALUT_LIBRARY_DIRS} REQUIRED)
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
if(WIN32 AND NOT TARGET zt_deps::openal)
    # Shared imported targets that know their DLLs, so that $<TARGET_RUNTIME_DLLS:program>
    # names them for any program linked with the toolkit (zt_copy_runtime_dlls).
    add_library(zt_deps::openal SHARED IMPORTED)
    set_target_properties(zt_deps::openal PROPERTIES
        IMPORTED_LOCATION ${ZT_OPENAL_DLL}
        IMPORTED_IMPLIB ${ZT_OPENAL_IMPORT_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES "${ZT_OPENAL_INCLUDE_DIRS}")
    add_library(zt_deps::alut SHARED IMPORTED)
    set_target_properties(zt_deps::alut PROPERTIES
        IMPORTED_LOCATION ${ZT_ALUT_DLL}
        IMPORTED_IMPLIB ${ZT_ALUT_IMPORT_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES "${ZT_ALUT_INCLUDE_DIRS}"
        INTERFACE_LINK_LIBRARIES zt_deps::openal)
endif()
if(NOT TARGET zt_deps::audio)
    add_library(zt_deps::audio INTERFACE IMPORTED)
    if(WIN32)
        set_target_properties(zt_deps::audio PROPERTIES
            INTERFACE_LINK_LIBRARIES "zt_deps::alut;zt_deps::openal;PkgConfig::ZT_AUDIO")
    else()
        set_target_properties(zt_deps::audio PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::ZT_AUDIO)
    endif()
endif()

# Copies the DLLs `target` needs on Windows (OpenAL Soft and freealut for the toolkit's sound,
# and any other DLL its imported libraries name) beside it after each build. A program built on
# the installed toolkit calls it once after add_executable; elsewhere it does nothing.
function(zt_copy_runtime_dlls target)
    if(WIN32)
        set(dlls $<TARGET_RUNTIME_DLLS:${target}>)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E $<IF:$<BOOL:${dlls}>,copy_if_different,true> ${dlls}
                $<TARGET_FILE_DIR:${target}>
            COMMAND_EXPAND_LISTS
            VERBATIM)
    endif()
endfunction()
if(NOT TARGET zt_deps::platform)
    add_library(zt_deps::platform INTERFACE IMPORTED)
    set_target_properties(zt_deps::platform PROPERTIES
        INTERFACE_LINK_LIBRARIES "${ZT_PLATFORM_LIBRARIES}")
endif()
