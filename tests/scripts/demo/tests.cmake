# The demo under a private X server with synthetic input (xdotool) and screenshots: it
# animates, shows the panels' colours where they belong, reacts to a hover, clicks and
# keys, ends with status 0 on Escape, and fills the texture cache as the rules say.
add_test(NAME script.demo.play
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/drive_demo.py
          --plexo $<TARGET_FILE:plexo> --demo ${CMAKE_BINARY_DIR}/demo)
set_tests_properties(script.demo.play PROPERTIES TIMEOUT 120)
# The same demo, unchanged, under plexo3.
add_test(NAME script.demo.play.py3
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/drive_demo.py
          --plexo $<TARGET_FILE:plexo3> --demo ${CMAKE_BINARY_DIR}/demo)
set_tests_properties(script.demo.play.py3 PROPERTIES TIMEOUT 120)

# The coin chime with PLEXO_SOUND=1, in the mixed output of SDL's disk audio driver; and no
# audio device at all without it.
add_test(NAME script.demo.coin_sound
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/coin_sound.py
          --plexo $<TARGET_FILE:plexo> --demo ${CMAKE_BINARY_DIR}/demo)
set_tests_properties(script.demo.coin_sound PROPERTIES TIMEOUT 120)

# The demo's page texts and labels fit their panels, measured in the demo's fonts.
plexo_script_test(NAME demo.layout SCRIPT layout.py FIXTURES ${CMAKE_BINARY_DIR}/demo STDOUT ok)
