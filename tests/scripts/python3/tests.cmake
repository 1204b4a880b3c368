# Python 3: what differs from Python 2 (docs/python3.md), through both
# ways in (plexo3, and python3 importing build/python/plexo.abi3.so), the launch of plexo3,
# Ctrl+C, and a representative subset of the shared scripts.
if(TARGET plexo-mkfont AND PLEXO_FONTS_AVAILABLE)
  # The text scripts' font, made by text/tests.cmake. The clipboard is the X server's, and
  # the two ways in would set it at once on a shared one: each run gets a server of its own.
  plexo_script_test(NAME python3.differences SCRIPT differences.py
                    FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/text-fixtures ../lib
                    STDOUT "python 3 differences ok" PROGRAMS plexo3 python3
                    WRAP xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp")
endif()
plexo_script_test(NAME python3.hostile SCRIPT hostile.py FIXTURES ../lib STDOUT "hostile ok" PROGRAMS plexo3 python3)
plexo_script_test(NAME python3.module_once SCRIPT module_once.py STDOUT "module once ok"
                  PROGRAMS plexo3 python3)

# Launch cases of plexo3 and of python3 with the extension (coding lines, syntax errors,
# exit statuses, Ctrl+C, missing scripts, sibling modules): the driver makes the files.
set(preload)
if(PLEXO_ASAN_RUNTIME)
  set(preload --preload ${PLEXO_ASAN_RUNTIME})
endif()
foreach(case coding_line syntax_error exit_three missing sibling ctrl_c)
  add_test(NAME script.python3.launch.${case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/launch3_cases.py
                   --plexo3 $<TARGET_FILE:plexo3> --python3 ${Python3_EXECUTABLE}
                   --module-dir $<TARGET_FILE_DIR:plexo_abi3> ${preload} ${case})
endforeach()

# Shared scripts (written in the syntax both interpreters read) under Python 3 as well.
set(here ${CMAKE_CURRENT_LIST_DIR}/..)
foreach(s module_table rnd gettime profile fixed_results scene_first)
  plexo_script_test(NAME host.${s} SCRIPT ${here}/host/${s}.py PROGRAMS plexo3 python3)
endforeach()
plexo_script_test(NAME host.exit_systemexit SCRIPT ${here}/host/exit_three.py STATUS 3
                  STDOUT "before SystemExit" PROGRAMS plexo3 python3)

# The wheel: written, installed offline into a new virtual environment, imported, run.
if(NOT PLEXO_SANITIZE)  # the venv's python is not instrumented
  get_property(wheel_version GLOBAL PROPERTY PLEXO_WHEEL_VERSION)
  add_test(NAME script.python3.wheel
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/wheel_install.py
                   --python3 ${Python3_EXECUTABLE}
                   --make-wheel ${CMAKE_SOURCE_DIR}/tools/wheel/make_wheel.py
                   --module $<TARGET_FILE:plexo_abi3> --version ${wheel_version})
  set_tests_properties(script.python3.wheel PROPERTIES TIMEOUT 240)
endif()

# Closing the window: status 0, Python 3's buffered output written out (alone on the X server).
plexo_script_test(NAME python3.window_close SCRIPT window_close.py FIXTURES ../lib TIMEOUT 60
                  STDOUT "printed before the close" STDERR "written to stderr before the close"
                  CHECK ${CMAKE_CURRENT_LIST_DIR}/../display/display_close_check.py
                  PROGRAMS plexo3 python3)
set_tests_properties(script.python3.window_close.py3 script.python3.window_close.ext
                     PROPERTIES RUN_SERIAL TRUE)
