# The real window under X: geometry and screenshots, synthetic input, closing. They run
# alone on the shared X server, so that no other test's window covers theirs or takes the
# keyboard focus.
plexo_script_test(NAME display.window SCRIPT display_window.py FIXTURES ../lib STDOUT ok TIMEOUT 90)
plexo_script_test(NAME display.input SCRIPT display_input.py FIXTURES ../lib STDOUT ok TIMEOUT 90)
plexo_script_test(NAME display.close SCRIPT display_close.py FIXTURES ../lib STATUS 0 TIMEOUT 60
                  STDOUT "printed before the close" STDERR "written to stderr before the close"
                  CHECK display_close_check.py)
set_tests_properties(script.display.window script.display.input script.display.close
                     PROPERTIES RUN_SERIAL TRUE)
