#!/usr/bin/env python3
"""Writes examples/demo.pd, the demo of every family (and gives every
examples/demo_<family>.pd a [declare -path ..], for the installed folder).

Each examples/demo_<family>.pd is an abstraction with a left and a right
signal outlet. The demo patch plays them one after another, SEG seconds each,
printing "demo: <family> from <t0> s to <t1> s" on the console as each one
starts (its time in the recording). Its window holds one toggle per family
(click to hear a family on its own), a master volume, DSP on/off and "play
all in turn". Sent "demo-file <path>", it plays every family in turn,
records the whole run at 48 kHz to a WAV file and quits.

    scripts/make-demo.py
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'examples')
SEG = 4                 # seconds per family
RATE = 48000
FONT = 12


class Canvas:
    def __init__(self):
        self.lines, self.conns = [], []

    def add(self, line):
        self.lines.append(line)
        return len(self.lines) - 1

    def connect(self, a, oa, b, ib):
        self.conns.append((a, oa, b, ib))

    def render(self):
        return self.lines + ['#X connect %d %d %d %d;' % c for c in self.conns]


def declare_library(path):
    """An example opened on its own from the installed orvex/examples finds
    the objects one folder up: the "#X declare" line after the header makes
    [declare -path ..] take effect before the boxes are created, a box below
    everything (the window grows by a row) shows it."""
    with open(path) as f:
        lines = f.read().rstrip('\n').split('\n')
    if any(l.startswith('#X declare') for l in lines):
        return
    head = lines[0].split()
    h = int(head[5])
    head[5] = str(h + 40)
    lines[0] = ' '.join(head)
    i = next((k for k, l in enumerate(lines) if l.startswith('#X connect')), len(lines))
    lines.insert(i, '#X obj 10 %d declare -path ..;' % (h + 5))
    lines.insert(1, '#X declare -path ..;')
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def families():
    return sorted(f[5:-3] for f in os.listdir(HERE)
                  if f.startswith('demo_') and f.endswith('.pd'))


def has_inlet(fam):
    with open(os.path.join(HERE, 'demo_%s.pd' % fam)) as f:
        return any(l.startswith('#X obj') and l.rstrip(';\n').split()[-1] == 'inlet'
                   for l in f)


def audio(fams):
    """[pd families]: every family's abstraction behind its gate, summed,
    scaled by the master volume, limited, to dac~ and the recording."""
    cv = Canvas()
    per_row = 4
    for i, fam in enumerate(fams):
        x, y = 20 + 190 * (i % per_row), 20 + 230 * (i // per_row)
        r = cv.add('#X obj %d %d r demo-gate-%s;' % (x, y, fam))
        m = cv.add('#X msg %d %d \\$1 50;' % (x, y + 30))
        ln = cv.add('#X obj %d %d line~;' % (x, y + 60))
        a = cv.add('#X obj %d %d demo_%s;' % (x, y + 95, fam))
        gl = cv.add('#X obj %d %d *~;' % (x, y + 130))
        gr = cv.add('#X obj %d %d *~;' % (x + 70, y + 130))
        tl = cv.add('#X obj %d %d throw~ demo-l;' % (x, y + 165))
        tr = cv.add('#X obj %d %d throw~ demo-r;' % (x, y + 195))
        cv.connect(r, 0, m, 0)
        cv.connect(m, 0, ln, 0)
        cv.connect(ln, 0, gl, 1)
        cv.connect(ln, 0, gr, 1)
        cv.connect(a, 0, gl, 0)
        cv.connect(a, 1, gr, 0)
        cv.connect(gl, 0, tl, 0)
        cv.connect(gr, 0, tr, 0)
        if has_inlet(fam):
            # an example that plays a phrase starts it again when switched on
            sl = cv.add('#X obj %d %d sel 1;' % (x + 100, y + 30))
            cv.connect(r, 0, sl, 0)
            cv.connect(sl, 0, a, 0)
    y = 20 + 230 * ((len(fams) + per_row - 1) // per_row)
    cl = cv.add('#X obj 20 %d catch~ demo-l;' % y)
    cr = cv.add('#X obj 210 %d catch~ demo-r;' % y)
    rv = cv.add('#X obj 400 %d r demo-volume;' % y)
    mv = cv.add('#X msg 400 %d \\$1 50;' % (y + 30))
    lv = cv.add('#X obj 400 %d line~;' % (y + 60))
    vl = cv.add('#X obj 20 %d *~;' % (y + 95))
    vr = cv.add('#X obj 210 %d *~;' % (y + 95))
    kl = cv.add('#X obj 20 %d clip~ -1 1;' % (y + 130))
    kr = cv.add('#X obj 210 %d clip~ -1 1;' % (y + 130))
    d = cv.add('#X obj 20 %d dac~;' % (y + 170))
    rr = cv.add('#X obj 400 %d r demo-rec;' % (y + 130))
    wl = cv.add('#X obj 210 %d tabwrite~ demo-left;' % (y + 210))
    wr = cv.add('#X obj 400 %d tabwrite~ demo-right;' % (y + 210))
    for a, b in ((cl, vl), (cr, vr), (vl, kl), (vr, kr), (rv, mv), (mv, lv)):
        cv.connect(a, 0, b, 0)
    cv.connect(lv, 0, vl, 1)
    cv.connect(lv, 0, vr, 1)
    cv.connect(kl, 0, d, 0)
    cv.connect(kr, 0, d, 1)
    cv.connect(kl, 0, wl, 0)
    cv.connect(kr, 0, wr, 0)
    cv.connect(rr, 0, wl, 0)
    cv.connect(rr, 0, wr, 0)
    return cv, 20 + 190 * per_row + 20, y + 260


def sequence(fams):
    """[pd sequence]: "play all in turn" and the recording to a file."""
    cv = Canvas()
    total = SEG * len(fams)
    rp = cv.add('#X obj 20 20 r demo-play;')
    prev = rp
    y = 60
    for i, fam in enumerate(fams):
        t = cv.add('#X obj 20 %d t b b b;' % y)
        # the first step switches every other family off (a user may have
        # switched some on), each later one only the family before
        others = [f for f in fams if f != fam] if i == 0 else [fams[i - 1]]
        off = ''.join(' \\; demo-show-%s 0' % f for f in others)
        sw = cv.add('#X msg 300 %d%s \\; demo-show-%s 1;' % (y + 30, off, fam))
        pm = cv.add('#X msg 20 %d %s from %d s to %d s;' % (y + 30, fam, SEG * i, SEG * (i + 1)))
        pr = cv.add('#X obj 20 %d print demo;' % (y + 60))
        dl = cv.add('#X obj 20 %d delay %d;' % (y + 95, SEG * 1000))
        cv.connect(prev, 0, t, 0)
        cv.connect(t, 2, sw, 0)
        cv.connect(t, 1, pm, 0)
        cv.connect(pm, 0, pr, 0)
        cv.connect(t, 0, dl, 0)
        prev = dl
        y += 135 + (16 * len(fams) if i == 0 else 0)
    end = cv.add('#X msg 20 %d \\; demo-show-%s 0 \\; demo-done bang;' % (y, fams[-1]))
    cv.connect(prev, 0, end, 0)
    # the recording: "demo-file <path>" switches DSP on, starts the tables
    # and the sequence; at its end the tables are written and pd quits
    x = 600
    rf = cv.add('#X obj %d 20 r demo-file;' % x)
    tg = cv.add('#X obj %d 50 t b b b a;' % x)
    keep = cv.add('#X obj %d 200 symbol;' % x)
    on = cv.add('#X msg %d 90 \\; pd dsp 1 \\; demo-rec bang \\; demo-play bang;' % (x + 200))
    one = cv.add('#X msg %d 90 1;' % (x + 100))
    sp = cv.add('#X obj %d 160 spigot;' % x)
    rd = cv.add('#X obj %d 130 r demo-done;' % x)
    wm = cv.add('#X msg %d 240 write -bytes 2 -rate %d \\$1 demo-left demo-right;' % (x, RATE))
    sf = cv.add('#X obj %d 280 soundfiler;' % x)
    qt = cv.add('#X msg %d 310 \\; pd quit;' % x)
    tl = cv.add('#X obj %d 360 table demo-left %d;' % (x, (total + 1) * RATE))
    tr = cv.add('#X obj %d 390 table demo-right %d;' % (x, (total + 1) * RATE))
    cv.connect(rf, 0, tg, 0)
    cv.connect(tg, 3, keep, 1)
    cv.connect(tg, 1, one, 0)
    cv.connect(one, 0, sp, 1)
    cv.connect(tg, 0, on, 0)
    cv.connect(rd, 0, sp, 0)
    cv.connect(sp, 0, keep, 0)
    cv.connect(keep, 0, wm, 0)
    cv.connect(wm, 0, sf, 0)
    cv.connect(sf, 0, qt, 0)
    return cv, 1000, max(y + 100, 440)


def main():
    fams = families()
    for fam in fams:
        declare_library(os.path.join(HERE, 'demo_%s.pd' % fam))
    cv = Canvas()
    cv.add('#X text 20 10 orvex demo: every family of the library in turn. Switch DSP on \\, '
           'then click a toggle to hear one family \\, or play all in turn (%d s each \\, '
           'announced on the console)., f 86;' % SEG)
    cols = 4
    for i, fam in enumerate(fams):
        x, y = 20 + 170 * (i % cols), 80 + 34 * (i // cols)
        cv.add('#X obj %d %d tgl 19 0 demo-gate-%s demo-show-%s %s 25 10 0 %d '
               '#fcfcfc #000000 #000000 0 1;' % (x, y, fam, fam, fam, FONT))
    y = 80 + 34 * ((len(fams) + cols - 1) // cols) + 16
    cv.add('#X msg 20 %d \\; pd dsp 1;' % y)
    cv.add('#X msg 110 %d \\; pd dsp 0;' % y)
    cv.add('#X msg 200 %d \\; demo-play bang;' % y)
    cv.add('#X text 340 %d play all in turn, f 18;' % (y + 8))
    # master volume 0..1, starting at 0.6 (kept in hundredths of a pixel)
    cv.add('#X obj 20 %d hsl 160 17 0 1 0 1 demo-volume empty volume 168 9 0 %d '
           '#fcfcfc #000000 #000000 %d 1;' % (y + 60, FONT, int(0.6 * 159 * 100)))
    sub_a, wa, ha = audio(fams)
    sub_s, ws, hs = sequence(fams)
    lines = ['#N canvas 40 40 720 %d %d;' % (y + 190, FONT), '#X declare -path ..;'] + cv.render()
    lines.append('#N canvas 60 60 %d %d families %d;' % (wa, ha, FONT))
    lines += sub_a.render()
    lines.append('#X restore 20 %d pd families;' % (y + 100))
    lines.append('#N canvas 80 80 %d %d sequence %d;' % (ws, hs, FONT))
    lines += sub_s.render()
    lines.append('#X restore 160 %d pd sequence;' % (y + 100))
    # installed, the demo sits in orvex/examples: the objects are one folder up
    lines.append('#X obj 300 %d declare -path ..;' % (y + 100))
    lines.append('#X text 20 %d sent "demo-file <path>" (scripts/demo.sh does it) \\, the '
                 'patch plays every family in turn \\, records it to a WAV file and quits., f 86;'
                 % (y + 140))
    with open(os.path.join(HERE, 'demo.pd'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
