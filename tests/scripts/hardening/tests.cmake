# Bad input: every case ends with a clear error (or designed silence) and nothing lost.
set(hardening_fixtures ${PLEXO_FIXTURES_DIR}/files ../lib)
# Scripts that compare screenshots get an X server of their own, so that no other test's
# window shows in them.
set(hardening_own_x xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp")
plexo_script_test(NAME hardening.bad_images SCRIPT bad_images.py FIXTURES ${hardening_fixtures} WRAP ${hardening_own_x} STDOUT ok
                  PROGRAMS ${PLEXO_BOTH})
plexo_script_test(NAME hardening.bad_values SCRIPT bad_values.py FIXTURES ${hardening_fixtures} WRAP ${hardening_own_x} STDOUT ok
                  PROGRAMS ${PLEXO_EVERY_WAY})
plexo_script_test(NAME hardening.bad_fonts SCRIPT bad_fonts.py FIXTURES ${hardening_fixtures} WRAP ${hardening_own_x} STDOUT ok
                  PROGRAMS ${PLEXO_BOTH})
plexo_script_test(NAME hardening.cache_unwritable SCRIPT cache_unwritable.py FIXTURES ${hardening_fixtures} WRAP ${hardening_own_x}
                  STDOUT ok CHECK cache_unwritable_check.py PROGRAMS ${PLEXO_BOTH})
# The host's error line is the programs' (python3 prints its own traceback only).
plexo_script_test(NAME hardening.raise_in_loop SCRIPT raise_in_loop.py STATUS 1
                  CHECK raise_in_loop_check.py PROGRAMS ${PLEXO_BOTH})
# Under AddressSanitizer freed memory waits in quarantine, so resident memory is not checked.
if(PLEXO_SANITIZE)
  set(soak_args 20000 -1)
else()
  set(soak_args 20000 2048)
endif()
plexo_script_test(NAME hardening.soak SCRIPT soak.py FIXTURES ${hardening_fixtures} ARGS ${soak_args}
                  STDOUT ok TIMEOUT 600 PROGRAMS ${PLEXO_BOTH})
# A shorter run under memcheck: no invalid access, no definite leak (not in the sanitizer build).
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT PLEXO_SANITIZE)
  plexo_script_test(NAME hardening.soak_memcheck SCRIPT soak.py FIXTURES ${hardening_fixtures}
                    ARGS 400 STDOUT ok TIMEOUT 900
                    WRAP ${VALGRIND} --tool=memcheck --error-exitcode=99 --leak-check=full
                         --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=60
                         --suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/valgrind.supp)
endif()
