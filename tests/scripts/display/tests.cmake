# The real window under X: geometry and screenshots, synthetic input, closing. They run
# alone on the shared X server, so that no other test's window covers theirs or takes the
# keyboard focus.
plexo_script_test(NAME display.window SCRIPT display_window.py FIXTURES ../lib STDOUT ok TIMEOUT 90
                  PROGRAMS ${PLEXO_BOTH})
plexo_script_test(NAME display.input SCRIPT display_input.py FIXTURES ../lib STDOUT ok TIMEOUT 90
                  PROGRAMS ${PLEXO_EVERY_WAY})
plexo_script_test(NAME display.close SCRIPT display_close.py FIXTURES ../lib STATUS 0 TIMEOUT 60
                  STDOUT "printed before the close" STDERR "written to stderr before the close"
                  CHECK display_close_check.py)
plexo_script_test(NAME display.destroyed SCRIPT display_destroyed.py FIXTURES ../lib STATUS 0
                  TIMEOUT 60 STDOUT "printed before the destruction"
                  CHECK display_destroyed_check.py PROGRAMS ${PLEXO_BOTH})
set_tests_properties(script.display.window script.display.input script.display.close
                     script.display.destroyed script.display.window.py3 script.display.input.py3
                     script.display.input.ext script.display.destroyed.py3 PROPERTIES RUN_SERIAL TRUE)
plexo_script_test(NAME display.too_large SCRIPT display_too_large.py FIXTURES ../lib STDOUT ok
                  CHECK display_too_large_check.py PROGRAMS ${PLEXO_BOTH})
# The keys of a flood go to the focused window: a server of its own.
plexo_script_test(NAME display.flood SCRIPT display_flood.py FIXTURES ../lib STDOUT ok TIMEOUT 120
                  WRAP xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp" PROGRAMS ${PLEXO_BOTH})
# The clipboard is the X server's: this test gets a server of its own.
plexo_script_test(NAME display.clipboard_limit SCRIPT clipboard_limit.py STDOUT ok TIMEOUT 60
                  WRAP xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp" PROGRAMS ${PLEXO_BOTH})
