# The example messages of docs/errors.md are ones the program really gives (the clipboard
# example needs an X server's clipboard: a server of its own).
plexo_script_test(NAME docs.error_examples SCRIPT error_examples.py CHECK error_examples_check.py
                  WRAP xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp")
