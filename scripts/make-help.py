#!/usr/bin/env python3
"""Writes the help patch <name>-help.pd beside every object's source.

Each object is described once in its family's data file
(objects/<family>/help*.py, built on scripts/help_common.py): a one-line summary, the box to show, a small runnable example and the
reference text (inlets, outlets, arguments, flags, messages, multichannel
behaviour, console errors). This script only lays the text out: title on top,
the example in the left column, inlets, outlets and arguments in the right
column, messages and the rest below both, at Pd's default font size 12.

    scripts/make-help.py            write every help patch
    scripts/make-help.py fm~ pm~    write only these
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import glob  # noqa: E402
import runpy  # noqa: E402

from help_common import OBJECTS  # noqa: E402

# every family folder describes its own objects in help*.py files
for data in sorted(glob.glob(os.path.join(ROOT, 'objects', '*', 'help*.py'))):
    runpy.run_path(data)

CHAR_W = 7          # width of one character at font size 12
LINE_H = 16         # height of one text line at font size 12
LEFT_X = 20
RIGHT_X = 360
RIGHT_CHARS = 40    # wrap width of the right column's comments
LEFT_CHARS = 44     # wrap width of the messages under the example
FULL_CHARS = 86     # wrap width of the comments below both columns
TOP_Y = 14
GAP = 6


def escape_comment(text):
    """A semicolon in a comment breaks the line in Pd's display; use a comma."""
    return escape(text.replace(';', ','))


def escape(text):
    """Pd file text for a comment or message: commas, semicolons and dollars
    escaped, words kept apart."""
    out = []
    for word in text.split():
        word = word.replace('\\', '/').replace('{', '(').replace('}', ')')
        word = word.replace('$', '\\$')
        # a comma or semicolon is an atom of its own in Pd text
        word = word.replace(',', ' \\,').replace(';', ' \\;')
        out.append(word)
    return ' '.join(out)


def wrapped_lines(text, chars):
    lines, cur = 1, 0
    for word in text.split():
        n = min(len(word), chars)
        if cur == 0:
            cur = n
        elif cur + 1 + n <= chars:
            cur += 1 + n
        else:
            lines += 1
            cur = n
    return lines


class Canvas:
    def __init__(self):
        self.lines = []
        self.count = 0
        self.labels = {}
        self.connects = []

    def add(self, line, label=None):
        if label:
            self.labels[label] = self.count
        self.lines.append(line)
        self.count += 1

    def text(self, x, y, text, chars):
        self.add('#X text %d %d %s, f %d;' % (x, y, escape_comment(text), chars))
        return wrapped_lines(text, chars - 1) * LINE_H + 4


def box_height(kind, text):
    if kind == 'msg':
        return LINE_H * (1 + text.count(';')) + 4
    return LINE_H + 5


def place_example(cv, ex, top):
    """ex: lines 'label kind x y text...' and '> a.0>b.1 ...' connections.
    kinds: obj, msg, atom (width in text), list (width in text), text, sym.
    Returns the bottom y of the example."""
    bottom = top
    for raw in ex.strip().splitlines():
        raw = raw.strip()
        if not raw:
            continue
        if raw.startswith('>'):
            for c in raw[1:].split():
                a, b = c.split('>')
                la, oa = a.split('.')
                lb, ib = b.split('.')
                cv.connects.append((la, int(oa), lb, int(ib)))
            continue
        parts = raw.split(None, 4)
        label, kind, x, y = parts[0], parts[1], int(parts[2]), int(parts[3]) + top
        rest = parts[4] if len(parts) > 4 else ''
        if kind == 'obj':
            cv.add('#X obj %d %d %s;' % (x, y, escape(rest)), label)
        elif kind == 'msg':
            cv.add('#X msg %d %d %s;' % (x, y, escape(rest)), label)
        elif kind == 'atom':
            cv.add('#X floatatom %d %d %s 0 0 0 - - - 0;' % (x, y, rest or '5'), label)
        elif kind == 'sym':
            cv.add('#X symbolatom %d %d %s 0 0 0 - - - 0;' % (x, y, rest or '10'), label)
        elif kind == 'list':
            cv.add('#X listbox %d %d %s 0 0 0 - - - 0;' % (x, y, rest or '16'), label)
        elif kind == 'text':
            chars = 40
            if rest.startswith('f='):
                w, rest = rest.split(None, 1)
                chars = int(w[2:])
            cv.add('#X text %d %d %s, f %d;' % (x, y, escape_comment(rest), chars), label)
            bottom = max(bottom, y + wrapped_lines(rest, chars) * LINE_H + 4)
            continue
        else:
            raise ValueError('unknown box kind ' + kind)
        bottom = max(bottom, y + box_height(kind, rest))
    return bottom


def numbered(word, items):
    return ['%s %d: %s' % (word, i + 1, t) for i, t in enumerate(items)]


def make_patch(o):
    cv = Canvas()
    title = '%s - %s' % (o['name'], o['desc'])
    y = TOP_Y
    y += cv.text(LEFT_X, y, title, FULL_CHARS) + 10

    # left column: the example, with DSP switches for signal objects
    top = y
    bottom = place_example(cv, o['example'].replace('{box}', o['box']), top)
    if o.get('dsp'):
        by = bottom + 20
        cv.add('#X msg %d %d \\; pd dsp 1;' % (LEFT_X, by))
        cv.add('#X msg %d %d \\; pd dsp 0;' % (LEFT_X + 90, by))
        cv.add('#X text %d %d DSP on / off, f 14;' % (LEFT_X + 180, by + 8))
        bottom = by + 2 * LINE_H + 6

    # right column: inlets, outlets, arguments and flags
    ry = top
    right = []
    right += numbered('inlet', o.get('inlets', []))
    right += numbered('outlet', o.get('outlets', []))
    args = o.get('args', [])
    if args:
        right += numbered('argument', args)
    elif o.get('args') is not None:
        right += ['arguments: none']
    for flag in o.get('flags', []):
        right.append(('flag ' + flag) if flag.startswith('-') else flag)
    for item in right:
        ry += cv.text(RIGHT_X, ry, item, RIGHT_CHARS) + GAP

    # messages in the left column under the example, then multichannel
    # behaviour, notes and errors below both columns
    y = bottom + 24
    msgs = o.get('messages', [])
    if msgs:
        y += cv.text(LEFT_X, y, 'messages:', LEFT_CHARS)
        for m in msgs:
            y += cv.text(LEFT_X + 10, y, m, LEFT_CHARS - 2) + 2
        y += GAP
    y = max(y, ry) + 16
    for key in ('multichannel', 'notes'):
        for t in o.get(key, []):
            y += cv.text(LEFT_X, y, t, FULL_CHARS) + GAP
    errs = o.get('errors', [])
    if errs:
        y += cv.text(LEFT_X, y, 'console errors:', FULL_CHARS)
        for e in errs:
            y += cv.text(LEFT_X + 10, y, e, FULL_CHARS - 2) + 2
        y += GAP

    width = RIGHT_X + RIGHT_CHARS * CHAR_W + 30
    height = y + 20
    out = ['#N canvas 80 60 %d %d 12;' % (width, height)]
    out += cv.lines
    for la, oa, lb, ib in cv.connects:
        out.append('#X connect %d %d %d %d;' % (cv.labels[la], oa, cv.labels[lb], ib))
    return '\n'.join(out) + '\n'


def main():
    wanted = set(sys.argv[1:])
    for o in OBJECTS:
        if wanted and o['name'] not in wanted:
            continue
        if o['box'].split()[0] != o['name']:
            raise ValueError(o['name'] + ': box does not name the object')
        path = os.path.join(ROOT, 'objects', o['family'], o['name'] + '-help.pd')
        with open(path, 'w') as f:
            f.write(make_patch(o))
        print(path)


if __name__ == '__main__':
    main()
