# Sprites, polygons, meshes and framed windows, end to end: screenshots of the real window and
# the errors scripts see. Each script gets an X server of its own: windows of tests running in
# parallel on one server sit at the same centred place, and a screenshot would show the one
# on top.
set(draw2d_own_x xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp")
plexo_script_test(NAME draw2d.pixels SCRIPT draw2d_pixels.py FIXTURES ../lib STDOUT ok
                  WRAP ${draw2d_own_x} PROGRAMS ${PLEXO_EVERY_WAY})
add_library(draw2d_no_routines MODULE ${CMAKE_CURRENT_LIST_DIR}/no_routines.c)
plexo_script_test(NAME draw2d.errors SCRIPT draw2d_errors.py FIXTURES ../lib
                  ARGS $<TARGET_FILE:draw2d_no_routines> STDOUT ok WRAP ${draw2d_own_x}
                  PROGRAMS ${PLEXO_BOTH})
