# What makes the programs and libraries proper Windows files: their icon and version resources.
# Include it once from the top level, after project(); its functions do nothing off Windows, so
# they can be called unconditionally.

set(KVK_WINDOWS_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/KvkWindowsResources.rc.in)
set(KVK_WINDOWS_COMPANY "Praxel developers")

# kvk_windows_resources(<target> DESCRIPTION <text> [ICON <file.ico>])
# Gives an executable or a shared library a resource script of its own, compiled by windres
# into the file: a VERSIONINFO with FileVersion and ProductVersion from PROJECT_VERSION,
# ProductName "Praxel", the (Russian) FileDescription, OriginalFilename (the target's file
# name), LegalCopyright and the translation Russian/Unicode; with ICON also the icon IDI_ICON1
# (a path relative to the calling folder's sources, or absolute).
function(kvk_windows_resources target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;ICON" "")
    if(NOT arg_DESCRIPTION)
        message(FATAL_ERROR "kvk_windows_resources(${target}): DESCRIPTION is missing")
    endif()
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kvk_windows_resources(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    set(KVK_RC_TARGET ${target})
    kvk_rc_string(KVK_RC_DESCRIPTION "${arg_DESCRIPTION}")
    kvk_rc_string(KVK_RC_COMPANY "${KVK_WINDOWS_COMPANY}")
    kvk_rc_file_version(KVK_RC_VERSION_COMMAS)
    kvk_rc_file_type(KVK_RC_FILETYPE ${target})
    set(KVK_RC_ICON "")
    if(arg_ICON)
        get_filename_component(icon "${arg_ICON}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT EXISTS "${icon}")
            message(FATAL_ERROR "kvk_windows_resources(${target}): no icon ${icon}")
        endif()
        kvk_rc_string(icon "${icon}")
        set(KVK_RC_ICON "IDI_ICON1 ICON \"${icon}\"")
    endif()

    # Configured first, then generated, so that OriginalFilename is the file the target makes.
    set(rc_in ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc.in)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc)
    configure_file(${KVK_WINDOWS_RC_TEMPLATE} ${rc_in} @ONLY)
    file(GENERATE OUTPUT ${rc} INPUT ${rc_in})
    target_sources(${target} PRIVATE ${rc})
    if(arg_ICON)
        # windres reads the icon itself: a redrawn icon must rebuild the resources.
        set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${icon}")
    endif()
endfunction()

# A text as a string literal of a resource script: a quote is doubled, a backslash too
# (windres reads escapes as C does).
function(kvk_rc_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\"\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# PROJECT_VERSION as the four numbers of FILEVERSION ("1,0,0,0"); missing parts are 0.
function(kvk_rc_file_version out)
    set(parts)
    foreach(part MAJOR MINOR PATCH TWEAK)
        set(number "${PROJECT_VERSION_${part}}")
        if(number STREQUAL "")
            set(number 0)
        endif()
        list(APPEND parts ${number})
    endforeach()
    string(REPLACE ";" "," parts "${parts}")
    set(${out} "${parts}" PARENT_SCOPE)
endfunction()

function(kvk_rc_file_type out target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(${out} VFT_APP PARENT_SCOPE)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        set(${out} VFT_DLL PARENT_SCOPE)
    else()
        message(FATAL_ERROR "kvk_windows_resources(${target}): a ${type} carries no resources")
    endif()
endfunction()
