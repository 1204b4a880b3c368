# End-to-end tests of the script host: start-up, launch and exit statuses, the module and
# its calling conventions, the frame-loop and utility methods.
plexo_script_test(NAME host.exit_normal SCRIPT exit_normal.py STDOUT "script ran to its end")
plexo_script_test(NAME host.exit_systemexit SCRIPT exit_three.py STATUS 3 STDOUT "before SystemExit")
plexo_script_test(NAME host.exit_error SCRIPT exit_error.py STATUS 1 CHECK exit_error_check.py
                  PROGRAMS ${PLEXO_BOTH})
plexo_script_test(NAME host.module_table SCRIPT module_table.py)
plexo_script_test(NAME host.arguments SCRIPT arguments.py PROGRAMS ${PLEXO_EVERY_WAY})
plexo_script_test(NAME host.results SCRIPT results.py PROGRAMS ${PLEXO_EVERY_WAY})
plexo_script_test(NAME host.rnd SCRIPT rnd.py)
plexo_script_test(NAME host.gettime SCRIPT gettime.py)
plexo_script_test(NAME host.profile SCRIPT profile.py)
plexo_script_test(NAME host.fixed_results SCRIPT fixed_results.py)
plexo_script_test(NAME host.imports SCRIPT imports.py)
plexo_script_test(NAME host.scene_first SCRIPT scene_first.py)
plexo_script_test(NAME host.init_plexo SCRIPT init_plexo.py PROGRAMS ${PLEXO_EVERY_WAY})
plexo_script_test(NAME host.init_rollback SCRIPT init_rollback.py FIXTURES ../lib STDOUT "rollback checked"
                  PROGRAMS plexo plexo3 python3)
# The clipboard is the X server's: this test gets a server of its own.
plexo_script_test(NAME host.clipboard SCRIPT clipboard.py
                  WRAP xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp")

# Launch cases that need file names no repository should hold (a quote, a newline byte, ...):
# the driver makes them in a temporary folder and starts the program itself.
# The same cases for plexo3 (script.host.launch3.<case>).
foreach(case default_main relative windows_name odd_names injection missing missing_main sibling ctrl_c argv)
  add_test(NAME script.host.launch.${case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/launch_cases.py
                   --plexo $<TARGET_FILE:plexo> ${case})
  add_test(NAME script.host.launch3.${case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/launch_cases.py
                   --plexo $<TARGET_FILE:plexo3> ${case})
endforeach()

# Sound switched on, on SDL's dummy audio driver (a machine without a sound card).
plexo_script_test(NAME host.sound SCRIPT sound.py CHECK sound_check.py STDOUT "sound calls checked")
set_tests_properties(script.host.sound PROPERTIES ENVIRONMENT "PLEXO_SOUND=1;SDL_AUDIODRIVER=dummy")

# --help and --version as the only argument; any other first argument is the script.
add_test(NAME script.host.info_options
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/info_options.py --plexo $<TARGET_FILE:plexo>
                 --version ${PROJECT_VERSION})

# Under every way in: threads and the interpreter lock; a failed init_plexo rolled back.
plexo_script_test(NAME host.threads SCRIPT threads.py STDOUT "threads ok" PROGRAMS plexo plexo3 python3)
