# make package: a Debian package of everything install.cmake installs, under /usr, built
# with CPack. Its dependencies are computed from the programs (dpkg-shlibdeps); CPython 2.7's
# library is loaded at run time, so it is recommended rather than depended on (Debian 12's
# own suite no longer has it: `make deps` shows how it is added).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plexo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Plexo developers <plexo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "script-driven software renderer for small interactive programs")
# The extended description; CPack puts the summary before it and indents it for the
# control file (an empty line becomes the paragraph mark).
set(CPACK_PACKAGE_DESCRIPTION "Plexo runs a Python script that opens a window, loads textures and bitmap
fonts, and draws sprites, polygons, meshes, framed panels and text into a
32-bit frame buffer that the CPU fills span by span, for games, demos and
presentations. Scripts written on Windows run unchanged.

This package holds the programs plexo (Python 2.7 scripts), plexo3 (Python 3
scripts, where built), plexo-check (replays a recorded session and compares
its frames, where built) and plexo-mkfont (bitmap fonts from TrueType fonts),
the Python 3 module, bitmap fonts, the header for span-routine libraries, the
documentation, the demo and the examples.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libpython2.7)
# The Python 3 module is imported by the system's python3 (dpkg-shlibdeps cannot see that).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3 (>= 3.8)")
include(CPack)
