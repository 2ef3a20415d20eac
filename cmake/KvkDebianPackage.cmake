# The Debian package's documentation: the licence in machine-readable form and the changelog.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND ${KVK_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack -G DEB` (scripts/package): the runtime dependencies are taken from what the binaries
# link, which needs dpkg-shlibdeps from dpkg-dev. The library is private (KVK_PRIVATE_LIBDIR):
# no shlibs file and no ldconfig trigger.
set(CPACK_PACKAGE_NAME praxel)
set(CPACK_PACKAGE_VENDOR "Praxel developers")
set(CPACK_PACKAGE_CONTACT "Praxel developers <praxel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "case-study trainer for teachers")
set(CPACK_PACKAGE_DESCRIPTION [[
Praxel is a desktop trainer in which teachers work through case studies:
a learner reads each case's question, enters an answer that can no longer
be changed, and then reads the mentor's answer. Answers are kept locally
and, when configured, in a shared folder where the training organiser
collects them; without one they can be saved as a zip archive.
The interface is in Russian. A demo training is installed in
/usr/share/praxel/demo. For the organiser there are the section editor
praxel-editor and the command-line tool praxel-organiser, which checks
a training, reports the learners' progress and collects their archives.]])
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/praxel/praxel")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Read at run time, so no library dependency names it: the Russian dictionary.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-ru")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-noto-core, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
