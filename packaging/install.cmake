# What `cmake --install` (make install, PREFIX /usr/local by default, DESTDIR honoured) and
# the Debian package put where. Paths are relative to the prefix, so that an installed tree
# can be moved: the programs find their data relative to their own folder (../share/plexo).
include(GNUInstallDirs)

# The programs, each with its manual page packaging/man/NAME.1 (troff, @PROJECT_VERSION@
# filled in at configure time); a program whose target this
# build lacks is skipped. A new program is one more name here.
set(PLEXO_PROGRAMS plexo plexo3 plexo-check plexo-mkfont)
# The Python 3 extension module (plexo.abi3.so), installed where Python 3 finds it.
set(PLEXO_PYTHON3_MODULE plexo_abi3)

set(man_dir ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${man_dir})
set(man_pages "")
foreach(program ${PLEXO_PROGRAMS})
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The page with the version filled in; gzip -n keeps no name or time stamp inside, so the
  # page is the same from build to build.
  set(page ${man_dir}/${program}.1)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${program}.1 ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nc ${page} > ${page}.gz
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${program}(1)")
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(plexo_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The fonts made at build time.
install(DIRECTORY ${PLEXO_FONTS_DIR}/ ${CMAKE_BINARY_DIR}/fonts-demo/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/plexo/fonts OPTIONAL FILES_MATCHING PATTERN "*.fnt")

# The public header for span-routine libraries.
install(FILES ${CMAKE_SOURCE_DIR}/include/plexo_span.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Documentation, the demo and the examples, assembled as the build runs them. The examples'
# "shader.dll" is a machine-code library and stays out of share/: its source comes along,
# built against the installed header as shaderlib/shaders.c says.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/plexo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${doc_dir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION ${doc_dir})
set(build_litter PATTERN CMakeFiles EXCLUDE PATTERN "cmake_install.cmake" EXCLUDE
    PATTERN "CTestTestfile.cmake" EXCLUDE PATTERN Makefile EXCLUDE PATTERN cache EXCLUDE)
install(DIRECTORY ${PLEXO_EXAMPLES_DIR}/ DESTINATION ${doc_dir}/examples
        ${build_litter} PATTERN "shader.dll" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/shaderlib DESTINATION ${doc_dir}/examples)
install(DIRECTORY ${PLEXO_DEMO_DIR}/ DESTINATION ${doc_dir}/demo ${build_litter})
# The Debian changelog, compressed as Debian keeps it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(plexo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})

# The Python 3 module goes where that prefix's Python 3 looks: Debian's own place for /usr,
# its local place for /usr/local, the standard site-packages under any other prefix (which
# then needs PYTHONPATH). The prefix is known only when installing, hence the code.
if(TARGET ${PLEXO_PYTHON3_MODULE})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(py3 python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(site lib/python3/dist-packages)
    elseif(CMAKE_INSTALL_PREFIX STREQUAL \"/usr/local\")
      set(site lib/${py3}/dist-packages)
    else()
      set(site lib/${py3}/site-packages)
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${site}\" TYPE SHARED_LIBRARY
         FILES \"$<TARGET_FILE:${PLEXO_PYTHON3_MODULE}>\")
    if(CMAKE_INSTALL_DO_STRIP)  # as install(TARGETS) strips: the package asks for it
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${site}/$<TARGET_FILE_NAME:${PLEXO_PYTHON3_MODULE}>\")
    endif()")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
