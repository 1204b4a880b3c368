# The shader table and the vary block from a script: getshader and setvary, the external
# routine library "shader.dll" named through init_plexo's exshaders, and routines drawing
# through draw_sprite and draw_poly, checked on screenshots of the real window.
plexo_script_test(NAME shading.registry SCRIPT shading_registry.py FIXTURES ../draw2d/lib
                  ARGS $<TARGET_FILE:plexo_test_shaderlib> STDOUT ok)
plexo_script_test(NAME shading.routines SCRIPT shading_routines.py FIXTURES ../draw2d/lib STDOUT ok)
