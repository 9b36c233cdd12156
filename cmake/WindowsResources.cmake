# The resources every Windows program of this project carries, compiled with the resource
# compiler (windres from mingw-w64): one application manifest (per-monitor DPI awareness, long
# paths, the supported Windows versions, common controls 6) and a version resource with the
# product's name and version; the game gets its icon too. Elsewhere the function does nothing.
#   zt_windows_resources(TARGET DESCRIPTION [ICON file.ico])
set(ZT_WINDOWS_RESOURCE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/windows)

function(zt_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "ICON" "")
    set(ZT_RC_NAME ${target})
    set(ZT_RC_DESCRIPTION ${description})
    set(ZT_RC_VERSION_DOTTED "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
    set(ZT_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    set(ZT_RC_MANIFEST ${folder}/${target}.manifest)
    configure_file(${ZT_WINDOWS_RESOURCE_TEMPLATES}/program.manifest.in ${ZT_RC_MANIFEST} @ONLY)
    set(depends ${ZT_RC_MANIFEST})
    set(ZT_RC_ICON "")
    if(ARG_ICON)
        # The icon Explorer shows for the program: the first icon resource of the file.
        set(ZT_RC_ICON "1 ICON \"${ARG_ICON}\"")
        list(APPEND depends ${ARG_ICON})
    endif()
    configure_file(${ZT_WINDOWS_RESOURCE_TEMPLATES}/program.rc.in ${folder}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${folder}/${target}.rc)
    set_source_files_properties(${folder}/${target}.rc TARGET_DIRECTORY ${target}
        PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
