# The shader table and the vary block from a script: getshader and setvary, the external
# routine library "shader.dll" named through init_plexo's exshaders, and routines drawing
# through draw_sprite and draw_poly, checked on screenshots of the real window. Each script
# gets an X server of its own, so that no other test's window shows in its screenshots.
set(shading_own_x xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp")
plexo_script_test(NAME shading.registry SCRIPT shading_registry.py FIXTURES ../lib
                  ARGS $<TARGET_FILE:plexo_test_shaderlib> STDOUT ok WRAP ${shading_own_x}
                  PROGRAMS ${PLEXO_EVERY_WAY})
plexo_script_test(NAME shading.routines SCRIPT shading_routines.py FIXTURES ../lib STDOUT ok
                  WRAP ${shading_own_x} PROGRAMS ${PLEXO_BOTH})
