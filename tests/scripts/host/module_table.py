# The module has no documentation; its 37 methods carry their designed texts.
from __future__ import print_function
import plexo

assert plexo.__doc__ is None, plexo.__doc__
assert plexo.__name__ == "plexo"

docs = [
    ("rnd", "(m)"), ("flipbuffer", "(a)"), ("getevents", "()"),
    ("tx_setsolid", "(id_tx,color)"), ("tx_load", "(id_tx,fn,masked)"),
    ("scn_reset", "(clear)"), ("scn_background", "(fn)"), ("scn_clear", "(col)"),
    ("scn_resetframe", "()"), ("scn_setclip", "(x1,y1,x2,y2)"), ("fnt_init", "(ifnt,fn)"),
    ("fnt_textout", "(ifnt,x,y,clr,sh,teks)"), ("fnt_parout", "(ifnt,mw,x,y,clr,sh,teks)"),
    ("fnt_textout3d", "(ifnt,x,y,z,clr,sh,teks)"), ("fnt_textsize", "(ifnt,teks)"),
    ("fnt_parsize", "(ifnt,wmax,teks)"), ("draw_window", "(m,x,y,w,h)"),
    ("draw_sprite", "(tx,x1,y1,x2,y2,u1,v1,u2,u2,sh)"), ("draw_poly", "(tx,vtx,sh)"),
    ("draw_mesh", "(tx,vtx,uv,faces,sh)"), ("init_plexo", "(full,exshaders)"),
    ("exit_plexo", "()"), ("sound_play", "(ch,fn)"), ("sound_stop", "(ch)"),
    ("db_open", "(fn)"), ("db_exec", "(sql)"), ("showmainform", "()"), ("gettime", "()"),
    ("toclipboard", "(s)"), ("getclipboard", "()"), ("getprofile", "(i)"),
    ("getshader", "(s)"), ("setvary", "(s,v)"), ("copy_buffer", "(b)"),
    ("resetprofile", "()"), ("prof_save", "(i)"), ("prof_begin", "(i)"),
]
assert len(docs) == 37

names = sorted(n for n in dir(plexo) if not n.startswith("__"))
assert names == sorted(n for n, d in docs), names
for name, doc in docs:
    f = getattr(plexo, name)
    assert type(f).__name__ == "builtin_function_or_method", name
    assert f.__doc__ == doc, "%s.__doc__ is %r, expected %r" % (name, f.__doc__, doc)
print("37 methods checked")
