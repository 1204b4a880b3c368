# sound_play and sound_stop with PLEXO_SOUND=1 (on SDL's dummy audio driver): the result is
# 1 whatever the arguments, nothing raises, and a call that is not (ch, fn) / (ch) plays
# nothing (its one hint line is checked by sound_check.py).
import math
import struct
import wave

import plexo

w = wave.open("tone.wav", "wb")
w.setnchannels(1)
w.setsampwidth(2)
w.setframerate(44100)
w.writeframes("".join(struct.pack("<h", int(6000 * math.sin(i * 0.05))) for i in range(4410)))
w.close()

calls = [
    ("sound_play", ()), ("sound_play", (1,)), ("sound_play", ("1", "tone.wav")),
    ("sound_play", (1, 2)), ("sound_play", (1, "tone.wav", 3)), ("sound_play", (2 ** 40, "tone.wav")),
    ("sound_play", (None, None)), ("sound_play", (1, u"tone.wav")),
    ("sound_stop", ()), ("sound_stop", ("x",)), ("sound_stop", (1, 2)), ("sound_stop", ([],)),
    ("sound_play", (1, "TONE.WAV")), ("sound_play", (2, "tone.wav")), ("sound_stop", (1,)),
    ("sound_stop", (3,)),
]
for rnd in range(2):
    for name, args in calls:
        r = getattr(plexo, name)(*args)
        assert r == 1 and type(r) is int, "%s%r returned %r" % (name, args, r)
print "sound calls checked"
