# What the Windows build takes from the cross toolchain (scripts/windows/setup) besides Qt:
# QuaZip and zlib as static libraries, Qt's Russian translation, the Russian dictionary, and the
# DLLs and plugins the programs need beside them, in the build folder as in the installed one.
if(NOT IS_DIRECTORY "${KVK_WIN_TOOLCHAIN}/deps")
    message(FATAL_ERROR "No Windows toolchain in '${KVK_WIN_TOOLCHAIN}': run scripts/windows/setup")
endif()
set(kvk_deps "${KVK_WIN_TOOLCHAIN}/deps")

add_library(QuaZip::QuaZip STATIC IMPORTED)
set_target_properties(QuaZip::QuaZip PROPERTIES
    IMPORTED_LOCATION "${kvk_deps}/lib/libquazip1-qt5.a"
    INTERFACE_INCLUDE_DIRECTORIES "${kvk_deps}/include"
    INTERFACE_COMPILE_DEFINITIONS QUAZIP_STATIC
    INTERFACE_LINK_LIBRARIES "Qt5::Core;${kvk_deps}/lib/libz.a")

set(KVK_QTBASE_RU_QM "${KVK_WIN_TOOLCHAIN}/share/translations/qtbase_ru.qm")

# Programs and DLLs share one folder, as Windows looks for a program's DLLs beside it: the tests
# run from there under Wine.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The run-time files, each as a path and the folder (relative to the programs) it goes to.
set(kvk_qt "${KVK_WIN_TOOLCHAIN}/qt")
set(kvk_runtime_files)
foreach(module Core Gui Widgets PrintSupport)
    list(APPEND kvk_runtime_files "${kvk_qt}/bin/Qt5${module}.dll|.")
endforeach()
foreach(plugin platforms/qwindows styles/qwindowsvistastyle
        imageformats/qgif imageformats/qico imageformats/qjpeg printsupport/windowsprintersupport)
    get_filename_component(folder ${plugin} DIRECTORY)
    list(APPEND kvk_runtime_files "${kvk_qt}/plugins/${plugin}.dll|${folder}")
endforeach()
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "MinGW's ${dll} not found (${CMAKE_CXX_COMPILER})")
    endif()
    list(APPEND kvk_runtime_files "${path}|.")
endforeach()
foreach(part aff dic)
    list(APPEND kvk_runtime_files "${KVK_WIN_TOOLCHAIN}/share/hunspell/ru_RU.${part}|dictionaries")
endforeach()

# The tests also need QtTest and the offscreen platform beside them; neither is installed.
set(kvk_test_runtime_files "${kvk_qt}/bin/Qt5Test.dll|." "${kvk_qt}/plugins/platforms/qoffscreen.dll|platforms")

set(kvk_runtime_copies)
foreach(entry ${kvk_runtime_files} ${kvk_test_runtime_files})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 folder)
    get_filename_component(name "${source}" NAME)
    set(copy "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}/${name}")
    add_custom_command(OUTPUT "${copy}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${copy}"
        DEPENDS "${source}" VERBATIM)
    list(APPEND kvk_runtime_copies "${copy}")
endforeach()
add_custom_target(windows_runtime ALL DEPENDS ${kvk_runtime_copies})

# kvk_install_windows_runtime(): the same files in the installed folder.
function(kvk_install_windows_runtime)
    foreach(entry ${kvk_runtime_files})
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 source)
        list(GET entry 1 folder)
        install(FILES "${source}" DESTINATION "${folder}")
    endforeach()
endfunction()
