# Deterministic runs: headless, PLEXO_FRAMES, capture, PLEXO_SEED, PLEXO_RATE, record and
# replay, the choice of video drivers without a display, and plexo-check on the demo's
# shipped recording. Only demo_live needs an X server (its own).
foreach(case seed frames frames_capture capture_unwritable replay replay_cut_short
             replay_dropped_line replay_other_version rate no_display)
  add_test(NAME script.replay.${case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/replay_cases.py
                   --plexo $<TARGET_FILE:plexo> ${case})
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
set_tests_properties(script.replay.demo_live script.replay.demo_shipped script.replay.demo_pixels
                     PROPERTIES TIMEOUT 300)
