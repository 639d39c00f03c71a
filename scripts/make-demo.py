#!/usr/bin/env python3
# Writes examples/demo.pd: one box per family example (examples/demo_<family>.pd,
# an abstraction with a left and a right signal outlet), summed, limited, shown
# on dac~ and, on "demo-file <path>", recorded for 8 seconds to a WAV file.
import os
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
families = sorted(f[:-3] for f in os.listdir(here) if f.startswith("demo_") and f.endswith(".pd"))
lines = ["#N canvas 0 0 720 460 12;"]
boxes = []
def box(s):
    boxes.append(s); return len(boxes) - 1
conns = []
box('#X text 10 420 orvex demo: each box in the top row is one family\'s example \\, summed into both channels. "demo-file <path>" records 8 seconds (at 48 kHz) to a WAV file and quits.;')
abs_ids = [box(f"#X obj {10 + 150*i} 10 {f};") for i, f in enumerate(families)]
gl = box("#X obj 10 200 *~ 0.6;")
gr = box("#X obj 160 200 *~ 0.6;")
cl = box("#X obj 10 240 clip~ -1 1;")
cr = box("#X obj 160 240 clip~ -1 1;")
dac = box("#X obj 10 300 dac~;")
tl = box("#X obj 200 300 tabwrite~ demo-left;")
tr_ = box("#X obj 330 300 tabwrite~ demo-right;")
al = box("#X obj 480 360 table demo-left 384000;")
ar = box("#X obj 480 390 table demo-right 384000;")
rf = box("#X obj 400 60 r demo-file;")
tg = box("#X obj 400 90 t b b a;")
keep = box("#X obj 400 150 symbol;")
dl = box("#X obj 470 120 delay 8000;")
wm = box("#X msg 400 190 write -bytes 2 -rate 48000 \\$1 demo-left demo-right;")
sf = box("#X obj 400 220 soundfiler;")
qt = box("#X msg 400 250 \\; pd quit;")
on = box("#X msg 560 90 \\; pd dsp 1;")
for a in abs_ids:
    conns += [(a, 0, gl, 0), (a, 1, gr, 0)]
conns += [(gl, 0, cl, 0), (gr, 0, cr, 0), (cl, 0, dac, 0), (cr, 0, dac, 1), (cl, 0, tl, 0), (cr, 0, tr_, 0),
          (rf, 0, tg, 0), (tg, 2, keep, 1), (tg, 1, on, 0), (tg, 1, tl, 0), (tg, 1, tr_, 0), (tg, 0, dl, 0),
          (dl, 0, keep, 0), (keep, 0, wm, 0), (wm, 0, sf, 0), (sf, 0, qt, 0)]
out = "\n".join(lines + boxes + [f"#X connect {a} {b} {c} {d};" for a, b, c, d in conns]) + "\n"
open(os.path.join(here, "demo.pd"), "w").write(out)
