# Hunspell::Hunspell, the spell checker behind the client's answers and the editor's documents. On Linux the system's
# shared library through pkg-config (Debian: libhunspell-dev); for Windows the static library of
# the cross toolchain in KVK_WIN_TOOLCHAIN (see cmake/mingw-w64.cmake). GLOBAL, because the tests
# link the client's objects from another folder.
if(TARGET Hunspell::Hunspell)
    return()
endif()

if(WIN32)
    set(kvk_hunspell_library "${KVK_WIN_TOOLCHAIN}/deps/lib/libhunspell.a")
    set(kvk_hunspell_include "${KVK_WIN_TOOLCHAIN}/deps/include/hunspell")
    if(NOT EXISTS "${kvk_hunspell_library}" OR NOT EXISTS "${kvk_hunspell_include}/hunspell.hxx")
        message(FATAL_ERROR "Hunspell is not in the Windows toolchain: ${kvk_hunspell_library}")
    endif()
    add_library(Hunspell::Hunspell STATIC IMPORTED GLOBAL)
    set_target_properties(Hunspell::Hunspell PROPERTIES
        IMPORTED_LOCATION "${kvk_hunspell_library}"
        INTERFACE_INCLUDE_DIRECTORIES "${kvk_hunspell_include}"
        # Without it the header declares the functions as imported from a DLL.
        INTERFACE_COMPILE_DEFINITIONS HUNSPELL_STATIC)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KVK_HUNSPELL REQUIRED IMPORTED_TARGET GLOBAL hunspell)
    add_library(Hunspell::Hunspell INTERFACE IMPORTED GLOBAL)
    set_target_properties(Hunspell::Hunspell PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::KVK_HUNSPELL)
endif()
