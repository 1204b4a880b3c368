# Deterministic runs: headless, PLEXO_FRAMES, capture, PLEXO_SEED, PLEXO_RATE, record and
# replay, the choice of video drivers without a display, and plexo-check on the demo's
# shipped recording. Only demo_live needs an X server (its own). The cases run under every
# way in that this build has: plexo, plexo3, and python3 importing the extension module.
set(replay_cases seed frames frames_capture capture_unwritable replay replay_cut_short
                 replay_dropped_line replay_other_version rate no_display)
# name|the driver's arguments for it, all separated by "|"
set(replay_ways "plexo|--plexo|$<TARGET_FILE:plexo>")
if(TARGET plexo3)
  list(APPEND replay_ways "plexo3|--plexo|$<TARGET_FILE:plexo3>")
endif()
if(TARGET plexo_abi3)
  set(module_way "python3|--plexo|${Python3_EXECUTABLE}|--module-dir|$<TARGET_FILE_DIR:plexo_abi3>")
  if(PLEXO_ASAN_RUNTIME)
    string(APPEND module_way "|--preload|${PLEXO_ASAN_RUNTIME}")
  endif()
  list(APPEND replay_ways "${module_way}")
endif()
foreach(way ${replay_ways})
  string(REPLACE "|" ";" way "${way}")
  list(POP_FRONT way name)
  foreach(case ${replay_cases})
    set(test_name script.replay.${case})
    if(NOT name STREQUAL "plexo")
      set(test_name script.replay.${name}.${case})
    endif()
    add_test(NAME ${test_name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/replay_cases.py ${way} ${case})
  endforeach()
endforeach()
add_test(NAME script.replay.demo_live
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/record_demo.py
          --plexo $<TARGET_FILE:plexo> --demo ${CMAKE_BINARY_DIR}/demo)
add_test(NAME script.replay.demo_shipped
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_demo.py --check $<TARGET_FILE:plexo-check>
          --plexo $<TARGET_FILE:plexo> --demo ${CMAKE_BINARY_DIR}/demo)
add_test(NAME script.replay.demo_pixels
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_demo.py --check $<TARGET_FILE:plexo-check>
          --plexo $<TARGET_FILE:plexo> --demo ${CMAKE_BINARY_DIR}/demo --pixels)
add_test(NAME script.replay.demo_no_display
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_demo.py --check $<TARGET_FILE:plexo-check>
          --plexo $<TARGET_FILE:plexo> --demo ${CMAKE_BINARY_DIR}/demo --no-display)
if(TARGET plexo3)
  # The shipped recording under the embedded Python 3 gives the same frames.
  add_test(NAME script.replay.plexo3.demo_shipped
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_demo.py --check $<TARGET_FILE:plexo-check>
            --plexo $<TARGET_FILE:plexo3> --demo ${CMAKE_BINARY_DIR}/demo)
  set_tests_properties(script.replay.plexo3.demo_shipped PROPERTIES TIMEOUT 300)
endif()
set_tests_properties(script.replay.demo_live script.replay.demo_shipped script.replay.demo_pixels
                     PROPERTIES TIMEOUT 300)
