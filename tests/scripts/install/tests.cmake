# Plexo as an installed tool: make install into a temporary DESTDIR, and the Debian package
# extracted with dpkg-deb (a release artefact: not made from the sanitizer build).
# Both need the whole build first (programs, fonts, man pages, the assembled examples).
add_test(NAME script.install.destdir
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/install_check.py install --build ${CMAKE_BINARY_DIR}
          --version ${PROJECT_VERSION})
set_tests_properties(script.install.destdir PROPERTIES TIMEOUT 200)
if(PLEXO_ASAN_RUNTIME)  # python3 importing the instrumented module
  set_property(TEST script.install.destdir APPEND PROPERTY ENVIRONMENT "PLEXO_TEST_PRELOAD=${PLEXO_ASAN_RUNTIME}")
endif()
if(NOT PLEXO_SANITIZE)
  add_test(NAME script.install.package
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/install_check.py package --build ${CMAKE_BINARY_DIR}
            --version ${PROJECT_VERSION})
  set_tests_properties(script.install.package PROPERTIES TIMEOUT 300)
endif()
