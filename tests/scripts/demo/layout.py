# The demo's text stays inside its panels, in the demo's own fonts: each page's paragraph
# ends above the footer line, each page title sits between "Plexo" and the panel's right
# border, and the cube panel's line under a routine's name fits the panel.
from __future__ import print_function
import plexo

try:  # the demo as a module of its own: its main loop does not run
    import importlib.util
    spec = importlib.util.spec_from_file_location("demo_layout", "main.py")
    demo = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(demo)
except ImportError:  # Python 2
    import imp
    demo = imp.load_source("demo_layout", "main.py")
demo.load_fonts()
INFO, CUBE = demo.INFO, demo.CUBE
F_SMALL, F_TEXT, F_TITLE = demo.F_SMALL, demo.F_TEXT, demo.F_TITLE
plexo_end = INFO.x + 12 + plexo.fnt_textsize(F_TITLE, "Plexo")[0]
line_height = plexo.fnt_textsize(F_SMALL, "j")[1]
assert line_height > 8, "the demo's fonts did not load"

for title, text in demo.PAGES:
    width, height = plexo.fnt_parsize(F_SMALL, demo.INFO_TEXT_WIDTH, text)
    bottom = demo.INFO_TEXT_TOP + height
    assert bottom <= demo.INFO_FOOTER_TOP - 2, \
        "page %r: the paragraph ends at row %d, into the footer at %d" % (title, bottom, demo.INFO_FOOTER_TOP)
    x = demo.title_x(title)
    right = x + plexo.fnt_textsize(F_TEXT, title)[0]
    assert right <= INFO.x + INFO.w - 12, "page %r: the title ends at %d, on the border" % (title, right)
    assert x >= plexo_end + 6, "page %r: the title starts at %d, on \"Plexo\" (ends %d)" % (title, x, plexo_end)

for line in list(demo.ROUTINE_NOTES.values()) + [demo.ROUTINE_HINT]:
    width = plexo.fnt_textsize(F_SMALL, line)[0]
    assert width <= CUBE.w - 24, "%r is %d pixels wide; the cube panel holds %d" % (line, width, CUBE.w - 24)
print("ok")
