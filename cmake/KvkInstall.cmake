# Where the installed programs and their files go, shared by every folder's install rules.

# The desktop id of the client: its .desktop entry, AppStream metainfo and icons carry it.
set(KVK_APP_ID io.github.praxel.Praxel)
# The section editor's desktop id, under the same domain.
set(KVK_EDITOR_APP_ID ${KVK_APP_ID}.Editor)
# libkvkit is the programs' own library, not one for others to link: it lives in a folder of its
# own, which the loader does not search, and the programs find it through their RUNPATH.
set(KVK_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/praxel)

# On Windows everything goes into the one folder the installer chooses: the programs and their
# DLLs side by side, the demo below them.
if(WIN32)
    set(KVK_BINDIR .)
    set(KVK_LIBDIR .)
    set(KVK_DEMO_DESTINATION demo)
else()
    set(KVK_BINDIR ${CMAKE_INSTALL_BINDIR})
    set(KVK_LIBDIR ${KVK_PRIVATE_LIBDIR})
    set(KVK_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/praxel/demo)
endif()

# Tests that run under Wine reach the build's Linux paths through Wine's drive Z:.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(KVK_HOST_DRIVE "Z:")
else()
    set(KVK_HOST_DRIVE "")
endif()

find_program(KVK_GZIP gzip REQUIRED)

# kvk_install_man_page(page.N): the hand-written page, compressed at build time (no name or time
# stamp in the header, so the package is reproducible), installed to man/manN.
function(kvk_install_man_page page)
    string(REGEX MATCH "[0-9]$" section "${page}")
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${KVK_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${compressed}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page}
        VERBATIM)
    add_custom_target(man_${page} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
