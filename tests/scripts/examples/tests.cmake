# Every example runs to its end in a window with status 0 (--frames ends it by itself),
# in a fresh folder holding the assembled examples' files, under plexo and plexo3.
foreach(example hello sprites polygons windows depth3d input)
  plexo_script_test(NAME examples.${example} SCRIPT ../../../examples/${example}.py
    ARGS --frames 12
    FIXTURES ${CMAKE_BINARY_DIR}/examples
    STDOUT "${example}: 12 frames"
    PROGRAMS ${PLEXO_BOTH})
endforeach()

# The external routine library: shader.dll's two routines are registered after the 14
# built-ins and found by name in any letter case.
plexo_script_test(NAME examples.shaderlib SCRIPT ../../../examples/shaderlib.py
  ARGS --frames 12
  FIXTURES ${CMAKE_BINARY_DIR}/examples
  CHECK check_shaderlib.py
  PROGRAMS ${PLEXO_BOTH})
