# Scene and texture methods end to end: what the window shows after scn_ and tx_ calls,
# the cache folder they leave, and the errors scripts see. Each script gets an X server of
# its own, so that no other test's window covers the one it photographs.
set(core_own_x xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp")
plexo_script_test(NAME core.scene SCRIPT scene_methods.py FIXTURES ../lib STDOUT ok WRAP ${core_own_x}
                  PROGRAMS ${PLEXO_BOTH})
plexo_script_test(NAME core.textures SCRIPT texture_methods.py FIXTURES ../lib STDOUT ok
                  CHECK texture_methods_check.py WRAP ${core_own_x} PROGRAMS ${PLEXO_EVERY_WAY})
plexo_script_test(NAME core.file_names SCRIPT file_names.py FIXTURES ../lib STDOUT ok
                  CHECK file_names_check.py WRAP ${core_own_x} PROGRAMS ${PLEXO_BOTH})
