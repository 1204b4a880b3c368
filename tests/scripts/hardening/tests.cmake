# Bad input: every case ends with a clear error (or designed silence) and nothing lost.
set(hardening_fixtures ${PLEXO_FIXTURES_DIR}/files lib)
plexo_script_test(NAME hardening.bad_images SCRIPT bad_images.py FIXTURES ${hardening_fixtures} STDOUT ok)
plexo_script_test(NAME hardening.bad_values SCRIPT bad_values.py FIXTURES ${hardening_fixtures} STDOUT ok)
plexo_script_test(NAME hardening.bad_fonts SCRIPT bad_fonts.py FIXTURES ${hardening_fixtures} STDOUT ok)
plexo_script_test(NAME hardening.cache_unwritable SCRIPT cache_unwritable.py FIXTURES ${hardening_fixtures}
                  STDOUT ok CHECK cache_unwritable_check.py)
plexo_script_test(NAME hardening.raise_in_loop SCRIPT raise_in_loop.py STATUS 1
                  CHECK raise_in_loop_check.py)
