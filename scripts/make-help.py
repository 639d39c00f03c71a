#!/usr/bin/env python3
"""Writes the help patch <name>-help.pd beside every object's source.

Each object is described once in its family's data files
(objects/<family>/help*.py, built on scripts/help_common.py): a one-line
summary, the box to show, a small runnable example and the reference text.
This script lays it out in the form Pd's own help patches have:

- a header: the object's name, the library's name and the summary;
- the example on the left, which a user can click through; number boxes
  carry labels and start at the example's values; a signal example ends in
  a [pd output] subpatch (dac~ behind a volume slider) with DSP on/off;
- notes, then [pd reference] (inlets, outlets, arguments, flags, messages,
  multichannel behaviour and console texts), "see also" boxes and [pd META]
  (whose DESCRIPTION line feeds the package's object list) on the right.

Comment text is escaped so that Pd's atom parsing gives back exactly the
words written here (a "0." or "0.000001" would otherwise come back as "0"
or "1e-06").

    scripts/make-help.py            write every help patch
    scripts/make-help.py fm~ pm~    write only these
    scripts/make-help.py --list     print name TAB help patch TAB description
    scripts/make-help.py --check    write nothing; list the committed patches that
                                    differ from what would be written (exit 1)
"""
import glob
import os
import re
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from help_common import OBJECTS, RANGES, LIBRARY, LICENSE, AUTHOR  # noqa: E402


def load_objects():
    """Runs every family's help*.py once; returns the objects, checked, each
    with the data file it came from ('topic')."""
    if not OBJECTS:
        for data in sorted(glob.glob(os.path.join(ROOT, 'objects', '*', 'help*.py'))):
            first = len(OBJECTS)
            runpy.run_path(data)
            for o in OBJECTS[first:]:
                o.setdefault('topic', os.path.relpath(data, ROOT))
    seen = {}
    for o in OBJECTS:
        if o['name'] in RANGES:
            o['ranges'] = RANGES[o['name']]
        for key in ('name', 'family', 'desc', 'box', 'example'):
            if key not in o:
                raise ValueError('%s: help data has no %s' % (o.get('name', '?'), key))
        if o['box'].split()[0] != o['name']:
            raise ValueError(o['name'] + ': box does not name the object')
        if o['name'] in seen:
            raise ValueError(o['name'] + ': described twice')
        seen[o['name']] = o
    for name in RANGES:
        if name not in seen:
            raise ValueError(name + ': number box ranges for an object without help data')
    return OBJECTS


# Pd's font metrics at the patches' font size 12 (the host's own table):
# one character is 7 pixels wide, one line 16 pixels high. Box sizes below are
# estimates a little larger than the host's; the layout test measures the
# real ones.
FONT = 12
CHAR_W = 7
LINE_H = 16
LEFT_X = 20
COL_GAP = 40
RIGHT_W = 330           # width of the right column
RIGHT_CHARS = 46        # its comments' wrap width
TOP_Y = 10
GAP = 8
PD_FLOAT = re.compile(r'^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$')


# ---------------------------------------------------------------- text

def pd_word(word):
    """One word as Pd file text. A word that Pd would read as a number but
    print differently ("0.", "1.50", "0.000001", "1e3") is kept a symbol
    with a backslash, so the reader sees what was written."""
    if PD_FLOAT.match(word):
        try:
            shown = '%g' % float(word)
        except ValueError:
            shown = None
        if shown != word:
            return '\\' + word
    return word


def escape(text, comment=False):
    """Pd file text for a comment, message or object box: commas and
    semicolons become atoms of their own, dollars are escaped, braces (which
    the GUI cannot show) become parentheses."""
    if comment:
        # a semicolon in a comment would end the line in Pd's display
        text = text.replace(';', ',')
    out = []
    for word in text.split():
        word = word.replace('\\', '/').replace('{', '(').replace('}', ')')
        parts = re.split(r'([,;])', word)
        for p in parts:
            if p == ',':
                out.append('\\,')
            elif p == ';':
                out.append('\\;')
            elif p:
                p = p.replace('$', '\\$')
                out.append(pd_word(p) if comment else p)
    return ' '.join(out)


def wrapped_lines(text, chars):
    """Lines a comment of this text takes at a wrap width of chars."""
    lines, cur = 1, 0
    for word in text.split():
        n = len(word)
        while n > chars:                # Pd breaks words longer than a line
            if cur:
                lines += 1
            n -= chars
            cur = 0
            lines += 1
        if cur == 0:
            cur = n
        elif cur + 1 + n <= chars:
            cur += 1 + n
        else:
            lines += 1
            cur = n
    return lines


def label_word(text):
    """A number box label: what stands before the first colon, comma or
    parenthesis of an inlet's description, at most three words."""
    head = re.split(r'[:,(;]', text, 1)[0].strip()
    words = head.split()
    while len(words) > 1 and words[0].lower() in ('the', 'a', 'an'):
        words = words[1:]
    if len(words) > 3:
        words = words[:2]
        while len(words) > 1 and words[-1].lower() in ('of', 'in', 'to', 'for', 'at'):
            words = words[:-1]      # "frequency of", "limit in": the noun alone
    if not words or words[0][0].isdigit():
        return None         # "1 when ...": no name to show
    return ' '.join(words)


# ---------------------------------------------------------------- canvas

class Canvas:
    """The boxes of one Pd canvas, in file order, with their estimated
    rectangles (for placing the right column and sizing the window)."""

    def __init__(self):
        self.lines = []
        self.count = 0
        self.labels = {}
        self.connects = []
        self.rects = []

    def add(self, line, label=None, rect=None):
        if label:
            self.labels[label] = self.count
        self.lines.append(line)
        if rect:
            self.rects.append(rect)
        self.count += 1
        return self.count - 1

    def text(self, x, y, text, chars):
        """A comment wrapped at chars; returns its height."""
        h = wrapped_lines(text, chars) * LINE_H + 4
        self.add('#X text %d %d %s, f %d;' % (x, y, escape(text, True), chars),
                 rect=(x, y, x + chars * CHAR_W + 4, y + h))
        return h

    def obj(self, x, y, text, label=None):
        w = len(text) * CHAR_W + 8
        return self.add('#X obj %d %d %s;' % (x, y, escape(text)), label,
                        (x, y, x + w, y + LINE_H + 6))

    def msg(self, x, y, text, label=None):
        rows = text.split(';')
        w = max(len(r.strip()) for r in rows) * CHAR_W + 14
        if len(rows) > 1 and not rows[0].strip():
            rows = rows[1:] + ['']
        return self.add('#X msg %d %d %s;' % (x, y, escape(text)), label,
                        (x, y, x + w, y + LINE_H * len(rows) + 6))

    def sub(self, x, y, name, inner, w, h, label=None, args=''):
        """A subpatch [pd name args] whose own canvas is inner (w by h)."""
        text = ('pd %s %s' % (name, args)).strip()
        lines = ['#N canvas 120 80 %d %d %s %d;' % (w, h, name, FONT)]
        lines += inner.render()
        lines.append('#X restore %d %d %s;' % (x, y, escape(text)))
        bw = len(text) * CHAR_W + 8
        return self.add('\n'.join(lines), label, (x, y, x + bw, y + LINE_H + 6))

    def connect(self, a, oa, b, ib):
        self.connects.append((a, oa, b, ib))

    def bottom(self):
        return max((r[3] for r in self.rects), default=0)

    def right(self):
        return max((r[2] for r in self.rects), default=0)

    def render(self):
        out = list(self.lines)
        for a, oa, b, ib in self.connects:
            a = self.labels[a] if isinstance(a, str) else a
            b = self.labels[b] if isinstance(b, str) else b
            out.append('#X connect %d %d %d %d;' % (a, oa, b, ib))
        return out


# ---------------------------------------------------------------- example

def parse_example(o):
    """The example's lines 'label kind x y text' and its '> a.0>b.1'
    connections, {box} replaced by the object's box."""
    boxes, conns = [], []
    for raw in o['example'].replace('{box}', o['box']).strip().splitlines():
        raw = raw.strip()
        if not raw:
            continue
        if raw.startswith('>'):
            for c in raw[1:].split():
                a, b = c.split('>')
                la, oa = a.rsplit('.', 1)
                lb, ib = b.rsplit('.', 1)
                conns.append((la, int(oa), lb, int(ib)))
            continue
        parts = raw.split(None, 4)
        boxes.append((parts[0], parts[1], int(parts[2]), int(parts[3]),
                      parts[4] if len(parts) > 4 else ''))
    return boxes, conns


def main_box_label(boxes, o):
    for label, kind, x, y, rest in boxes:
        if kind == 'obj' and rest.strip() == o['box'].strip():
            return label
    for label, kind, x, y, rest in boxes:
        if kind == 'obj' and rest.split()[:1] == [o['name']]:
            return label
    return None


def numeric_args(box):
    vals = []
    for w in box.split()[1:]:
        try:
            vals.append(float(w))
        except ValueError:
            if vals:
                break       # flags come before the numbers
    return vals


def fmt_num(v):
    return ('%g' % v)


def atom_defaults(boxes, conns, o):
    """For every number box feeding the object: the label (from the inlet's
    description) and the start value (from the matching creation argument)
    that the data did not give itself."""
    main = main_box_label(boxes, o)
    inlets = o.get('inlets', [])
    inlet_texts = []
    for it in inlets:
        n, t = item_count(it)
        inlet_texts += [t] * n
    kinds = {b[0]: b[1] for b in boxes}
    fed = {}
    for la, oa, lb, ib in conns:
        if lb == main and kinds.get(la) == 'atom':
            fed[la] = ib
    # the box's arguments after its flags, beside their descriptions
    words = o['box'].split()[1:]
    while words and words[0].startswith('-') and not re.match(r'^-[\d.]', words[0]):
        words = words[1:]
    arg_texts = [a for a in (o.get('args') or []) if isinstance(a, str)]

    labels = [label_word(t) or '' for t in inlet_texts]

    def names_of(label):
        return re.findall(r'[a-z]{3,}', label.lower())

    def names(i, label):
        return i < len(arg_texts) and any(n in arg_texts[i].lower() for n in names_of(label))

    def start_value(ib, label):
        """The argument that presets inlet ib. The arguments start at the
        left inlet when a number box feeds it (fm~ 220 2 1), else at the
        second; an argument whose description names another inlet, or one
        that is a count ("number of ..."), presets none, and one whose
        description alone names this inlet does (a wrong start value would
        change what the example does, so none is better than a guess)."""
        if not label:
            return None
        others = [l for j, l in enumerate(labels) if j != ib and l]
        k = ib - (0 if 0 in fed.values() else 1)
        if not names(k, label):
            found = [i for i in range(len(arg_texts)) if names(i, label) and
                     not any(names(i, l) for l in others)]
            if len(found) == 1:
                k = found[0]
            elif k < len(arg_texts) and (arg_texts[k].lower().startswith('number of') or
                                         any(names(k, l) for l in others)):
                k = None
        if k is None or not (0 <= k < len(words)):
            return None
        try:
            return float(words[k])
        except ValueError:
            return None

    outlet_texts = []
    for it in o.get('outlets', []):
        n, t = item_count(it)
        outlet_texts += [t] * n
    out = {}
    # a number box right under an outlet of the object is named after it
    for la, oa, lb, ib in conns:
        if la == main and kinds.get(lb) == 'atom' and oa < len(outlet_texts):
            out[lb] = (label_word(outlet_texts[oa]), None)
    for la, ib in fed.items():
        label = label_word(inlet_texts[ib]) if ib < len(inlet_texts) else None
        out[la] = (label, start_value(ib, label))
    return out


def est_rect(kind, x, y, rest):
    """A box's rectangle as estimated from its text (a little larger than the
    host draws it)."""
    if kind == 'msg':
        rows = [r for r in rest.split(';')] or ['']
        if len(rows) > 1 and not rows[0].strip():
            rows = rows[1:] + ['']
        return (x, y, x + max(len(r.strip()) for r in rows) * CHAR_W + 14,
                y + LINE_H * len(rows) + 6)
    if kind in ('atom', 'sym', 'list'):
        words = rest.split()
        width = int(words[0]) if words and words[0].isdigit() else \
            {'atom': 5, 'sym': 10, 'list': 16}[kind]
        return (x, y, x + width * CHAR_W + 6, y + LINE_H + 6)
    if kind == 'text':
        chars = 40
        if rest.startswith('f='):
            wd, rest = rest.split(None, 1)
            chars = int(wd[2:])
        return (x, y, x + chars * CHAR_W + 4, y + wrapped_lines(rest, chars) * LINE_H + 4)
    if kind == 'array':
        words = rest.split()
        gw = int(words[2]) if len(words) > 2 else 200
        gh = int(words[3]) if len(words) > 3 else 100
        return (x, y - LINE_H - 4, x + gw + 4, y + gh + 4)
    return (x, y, x + len(rest) * CHAR_W + 8, y + LINE_H + 6)


def seg_crosses(x1, y1, x2, y2, r):
    """Does the segment pass through the inside of rectangle r (a pixel in
    from its edges)? The same test as the layout check's."""
    t0, t1, dx, dy = 0.0, 1.0, x2 - x1, y2 - y1
    for p, q in ((-dx, x1 - (r[0] + 1)), (dx, (r[2] - 1) - x1),
                 (-dy, y1 - (r[1] + 1)), (dy, (r[3] - 1) - y1)):
        if p == 0:
            if q < 0:
                return False
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return False
    return True


def untangle(boxes, conns, o):
    """Moves message boxes and number boxes that nothing feeds (the controls a
    user clicks) to the nearest place where none of their wires runs through
    another box and no other wire runs through them; the rest of the example
    stays as written."""
    main = main_box_label(boxes, o)
    pos = {b[0]: i for i, b in enumerate(boxes)}
    n_in, n_out = {}, {}
    for la, oa, lb, ib in conns:
        n_out[la] = max(n_out.get(la, 0), oa + 1)
        n_in[lb] = max(n_in.get(lb, 0), ib + 1)
    if main:
        n_in[main] = max(n_in.get(main, 0), sum(item_count(i)[0] for i in o.get('inlets', [])))
        n_out[main] = max(n_out.get(main, 0), sum(item_count(i)[0] for i in o.get('outlets', [])))
    rects = {b[0]: est_rect(b[1], b[2], b[3], b[4]) for b in boxes}

    def io_x(r, k, n):
        return r[0] + ((r[2] - r[0] - 7) * k / (n - 1) if n > 1 else 0) + 3

    def wire(c):
        la, oa, lb, ib = c
        a, b = rects[la], rects[lb]
        return (io_x(a, oa, n_out.get(la, 1)), a[3], io_x(b, ib, n_in.get(lb, 1)), b[1])

    def bad(label):
        """Does anything about this box's place cross or overlap?"""
        r = rects[label]
        for other, q in rects.items():
            if other != label and r[0] < q[2] + 4 and q[0] < r[2] + 4 and \
                    r[1] < q[3] + 4 and q[1] < r[3] + 4:
                return True
        for c in conns:
            w = wire(c)
            if label in (c[0], c[2]):
                if any(seg_crosses(*w, q) for other, q in rects.items()
                       if other not in (c[0], c[2])):
                    return True
            elif seg_crosses(*w, r):
                return True
        return False

    fed = {c[2] for c in conns}
    movable = [b[0] for b in boxes if b[1] in ('msg', 'atom') and b[0] not in fed]

    def place(label, x, y):
        r = rects[label]
        rects[label] = (x, y, x + r[2] - r[0], y + r[3] - r[1])
        i = pos[label]
        lb, kind, _, _, rest = boxes[i]
        boxes[i] = (lb, kind, x, y, rest)

    # first a row of controls moves together, keeping its spacing: the
    # smallest shift to the right that frees every box of the row
    rows = {}
    for label in movable:
        if bad(label):
            rows.setdefault(rects[label][1], []).append(label)
    for y, row in sorted(rows.items()):
        start = {label: rects[label][0] for label in row}
        best = None
        # the cheapest shift: right, or down a row or two beside what is there
        for dy in (0, 30, 60, -30):
            if y + dy < 0:
                continue
            for dx in range(0, 801, 10):
                cost = dx + 3 * abs(dy)
                if (dx == 0 and dy == 0) or (best and cost >= best[0]):
                    continue
                for label in row:
                    place(label, start[label] + dx, y + dy)
                if not any(bad(label) for label in row):
                    best = (cost, dx, dy)
                    break
        for label in row:
            if best:
                place(label, start[label] + best[1], y + best[2])
            else:
                place(label, start[label], y)
    for label in movable:
        if not bad(label):
            continue
        x0, y0 = rects[label][0], rects[label][1]
        w, h = rects[label][2] - x0, rects[label][3] - y0
        best = None
        for dy in (0, -30, 30, -60, 60, -90, 90):
            for dx in range(0, 601, 10):
                for sx in ((dx, -dx) if dx else (0,)):
                    x, y = x0 + sx, y0 + dy
                    if x < 20 or y < 0:
                        continue
                    rects[label] = (x, y, x + w, y + h)
                    if not bad(label):
                        best = (x, y)
                        break
                if best:
                    break
            if best:
                break
        if best is None:
            best = (x0, y0)
        rects[label] = (best[0], best[1], best[0] + w, best[1] + h)
        i = pos[label]
        lb, kind, _, _, rest = boxes[i]
        boxes[i] = (lb, kind, best[0], best[1], rest)
    # rows left empty at the top close up
    top = min((r[1] for r in rects.values()), default=0)
    if top > 0:
        for label in list(rects):
            place(label, rects[label][0], rects[label][1] - top)
    return boxes, [wire(c) for c in conns if c[0] in rects and c[2] in rects]


def place_example(cv, o, top):
    """Lays the example out from y = top; returns (bottom, main box index,
    initial values {receive name: value}, dac boxes)."""
    boxes, conns = parse_example(o)
    boxes, wires = untangle(boxes, conns, o)
    wires = [(x1, y1 + top, x2, y2 + top) for x1, y1, x2, y2 in wires]
    defaults = atom_defaults(boxes, conns, o)
    fed_atoms = {lb for la, oa, lb, ib in conns}
    inits = []
    dacs = []
    labelled = []
    fine = []
    for label, kind, x, y, rest in boxes:
        y += top
        if kind == 'obj':
            words = rest.split()
            if words and words[0] == 'dac~' and o.get('dsp', True):
                dacs.append((label, x, y, words[1:]))
                continue
            cv.obj(x, y, rest, label)
        elif kind == 'msg':
            cv.msg(x, y, rest, label)
        elif kind in ('atom', 'sym', 'list'):
            words = rest.split()
            width = words[0] if words and words[0].isdigit() else \
                {'atom': '5', 'sym': '10', 'list': '16'}[kind]
            words = words[1:] if words and words[0].isdigit() else words
            value = None
            if words and words[0].startswith('='):
                value = words[0][1:]
                words = words[1:]
            lab = ' '.join(words) if words else None
            dl, dv = defaults.get(label, (None, None))
            if lab is None:
                lab = dl
            if value is None and dv is not None:
                value = fmt_num(dv)
            if value == '0':
                value = None        # a number box shows 0 by itself
            recv = '-'
            if kind == 'atom' and label not in fed_atoms:
                # every number box the user drags has a receive name: [pd init]
                # sets the start value there (the checks drive it there too)
                key = 'init-' + re.sub(r'[^A-Za-z0-9]', '_', label)
                recv = '\\$0-' + key
                if value is not None:
                    inits.append((key, value))
            tag = {'atom': 'floatatom', 'sym': 'symbolatom', 'list': 'listbox'}[kind]
            ltext = lab.replace(' ', '\\ ') if lab else '-'
            w = int(width) * CHAR_W + 6
            # a number box the user drags carries Pd's lower and upper limits:
            # its inlet's range, so that no drag leaves it (or makes the
            # example run away); one the example feeds shows what comes
            lo = hi = '0'
            if kind == 'atom' and label not in fed_atoms:
                rng = o.get('ranges', {}).get(label)
                if rng is None:
                    raise ValueError('%s: number box %s has no range' % (o['name'], label))
                lo, hi = fmt_num(rng[0]), fmt_num(rng[1])
                if value is not None and not rng[0] <= float(value) <= rng[1]:
                    raise ValueError('%s: number box %s starts outside its range'
                                     % (o['name'], label))
                if rng[1] - rng[0] <= 10:
                    fine.append(label)
            i = cv.add('#X %s %d %d %s %s %s {pos} %s %s - 0;' % (tag, x, y, width, lo, hi,
                                                                  ltext, recv),
                       label, (x, y, x + w, y + LINE_H + 6))
            if lab:
                labelled.append((i, len(cv.rects) - 1, lab))
            else:
                cv.lines[i] = cv.lines[i].replace('{pos}', '0')
        elif kind == 'text':
            chars = 40
            if rest.startswith('f='):
                wd, rest = rest.split(None, 1)
                chars = int(wd[2:])
            h = wrapped_lines(rest, chars) * LINE_H + 4
            cv.add('#X text %d %d %s, f %d;' % (x, y, escape(rest, True), chars), label,
                   (x, y, x + chars * CHAR_W + 4, y + h))
        elif kind == 'array':
            # 'label array x y NAME SIZE [W H [LOW HIGH]]': a graph of an array
            # that the example writes (tabwrite~, array set)
            words = rest.split()
            name, size = words[0], int(words[1])
            gw = int(words[2]) if len(words) > 2 else 200
            gh = int(words[3]) if len(words) > 3 else 100
            lo = words[4] if len(words) > 4 else '-1'
            hi = words[5] if len(words) > 5 else '1'
            inner = ['#N canvas 0 50 450 250 (subpatch) 0;',
                     '#X array %s %d float 0;' % (name.replace('$', '\\$'), size),
                     '#X coords 0 %s %d %s %d %d 1 0 0;' % (hi, size, lo, gw, gh),
                     '#X restore %d %d graph;' % (x, y)]
            cv.add('\n'.join(inner), label, (x, y - LINE_H - 4, x + gw + 4, y + gh + 4))
        else:
            raise ValueError('%s: unknown box kind %s' % (o['name'], kind))
    for la, oa, lb, ib in conns:
        cv.connect(la, oa, lb, ib)
    place_labels(cv, labelled, wires)
    main = cv.labels.get(main_box_label(boxes, o))
    for label in o.get('ranges', {}):
        if label not in [b[0] for b in boxes if b[1] == 'atom' and b[0] not in fed_atoms]:
            raise ValueError('%s: a range for %s, which is no number box to drag'
                             % (o['name'], label))
    return cv.bottom(), main, inits, dacs, bool(fine)


def place_labels(cv, labelled, wires):
    """Every number box label goes where it covers no other box: to the
    right, else the left, above or below; where none is free it is dropped
    (the inlet's name is in the reference)."""
    def free(r, own):
        return all(not (r[0] < q[2] and q[0] < r[2] and r[1] < q[3] and q[1] < r[3])
                   for k, q in enumerate(cv.rects) if k != own) and \
            not any(seg_crosses(*w, r) for w in wires)
    for line, ri, lab in labelled:
        x1, y1, x2, y2 = cv.rects[ri]
        old = '{pos} ' + lab.replace(' ', '\\ ')
        # the whole label, else its first word (a box the user drags is
        # named); where neither fits it is dropped
        for text in (lab, lab.split()[0]):
            lw = len(text) * CHAR_W + 8
            tries = [(1, (x2, y1, x2 + lw, y2)), (0, (x1 - lw, y1, x1, y2)),
                     (2, (x1, y1 - LINE_H - 2, x1 + lw, y1)),
                     (3, (x1, y2, x1 + lw, y2 + LINE_H + 2))]
            placed = [(pos, r) for pos, r in tries if r[0] >= 0 and free(r, ri)]
            if placed:
                pos, r = placed[0]
                cv.rects.append(r)
                cv.lines[line] = cv.lines[line].replace(
                    old, '%d %s' % (pos, text.replace(' ', '\\ ')))
                break
        else:
            cv.lines[line] = cv.lines[line].replace(old, '0 -')


def output_subpatch(cv, dacs):
    """Every dac~ of the example becomes [pd output ...]: the same outlets of
    the sound card behind a volume that the slider below the example sets."""
    for label, x, y, chans in dacs:
        n = len(chans) if chans else 2
        inner = Canvas()
        for k in range(n):
            inner.obj(20 + 70 * k, 20, 'inlet~')
            inner.obj(20 + 70 * k, 100, '*~')
        r = inner.obj(20 + 70 * n, 20, 'r $0-volume')
        m = inner.msg(20 + 70 * n, 45, '$1 30')
        ln = inner.obj(20 + 70 * n, 70, 'line~')
        d = inner.obj(20, 140, ('dac~ ' + ' '.join(chans)).strip())
        inner.connect(r, 0, m, 0)
        inner.connect(m, 0, ln, 0)
        for k in range(n):
            inner.connect(2 * k, 0, 2 * k + 1, 0)
            inner.connect(ln, 0, 2 * k + 1, 1)
            inner.connect(2 * k + 1, 0, d, k)
        inner.text(20, 180, 'the volume slider of the help patch sets the gain of every channel',
                   44)
        cv.sub(x, y, 'output', inner, 120 + 70 * n + 200, 260, label, ' '.join(chans))


def dsp_row(cv, y, volume):
    """DSP on/off messages and, for patches that sound, the volume slider."""
    cv.msg(LEFT_X, y, '; pd dsp 1')
    cv.msg(LEFT_X + 90, y, '; pd dsp 0')
    h = 2 * LINE_H + 6
    if volume:
        # hsl: 128 x 15 pixels, range 0 to 1, init on, sends to $0-volume,
        # label "volume" to its right, starting at 0.5 (the value is kept in
        # hundredths of a pixel)
        sx, sy = LEFT_X + 190, y + 10
        cv.add('#X obj %d %d hsl 128 15 0 1 0 1 \\$0-volume empty volume 136 8 0 %d '
               '#fcfcfc #000000 #000000 6350 1;' % (sx, sy, FONT),
               rect=(sx, sy - 2, sx + 128 + 8 + 6 * CHAR_W + 10, sy + 17))
    return y + h


# ---------------------------------------------------------------- reference

def item_count(item):
    """An inlet or outlet item is a text (one inlet) or (count, text)."""
    if isinstance(item, (tuple, list)):
        return int(item[0]), item[1]
    return 1, item


def numbered_items(word, items):
    out, k = [], 1
    for it in items:
        n, t = item_count(it)
        if n == 1:
            out.append('%s %d: %s' % (word, k, t))
        else:
            out.append('%ss %d-%d: %s' % (word, k, k + n - 1, t))
        k += n
    return out


REF_W = 660
REF_CHARS = 84


def reference(o):
    """The [pd reference] subpatch: everything about the object."""
    cv = Canvas()
    y = 14
    y += cv.text(20, y, '%s - reference' % o['name'], REF_CHARS) + GAP

    def section(title, items):
        nonlocal y
        if not items:
            return
        y += cv.text(20, y, title, REF_CHARS)
        for it in items:
            y += cv.text(40, y, it, REF_CHARS - 3) + 2
        y += GAP

    section('inlets:', numbered_items('inlet', o.get('inlets', [])))
    section('outlets:', numbered_items('outlet', o.get('outlets', [])))
    args = o.get('args')
    if args:
        named = [a for a in args if isinstance(a, str)]
        section('arguments:', ['%d: %s' % (i + 1, a) for i, a in enumerate(named)] +
                [a[1] for a in args if not isinstance(a, str)])
    elif args is not None:
        section('arguments:', ['none'])
    section('flags:', list(o.get('flags', [])))
    section('messages:', list(o.get('messages', [])))
    # the section's title says it: an item's own "Multichannel:" goes
    section('multichannel:', [re.sub(r'^Multichannel: (.)', lambda m: m.group(1).upper(), t)
                              for t in o.get('multichannel', [])])
    section('console texts:', list(o.get('errors', [])))
    return cv, y + 20


def meta(o):
    cv = Canvas()
    y = 14
    rows = [('DESCRIPTION', o['desc'])]
    rows += [('ALIAS', a) for a in o.get('aliases', [])]
    # lines opening the help patch prints by design (checked by the tests)
    rows += [('CONSOLE', t) for t in o.get('console', [])]
    # message boxes the example needs clicked before it shows anything (the
    # check in the real pd clicks them, in this order)
    rows += [('CLICK', t) for t in o.get('click', [])]
    if 'effect' in o:
        rows.append(('EFFECT', o['effect']))
    rows += [('LIBRARY', LIBRARY), ('LICENSE', LICENSE), ('AUTHOR', AUTHOR)]
    for key, val in rows:
        y += cv.text(20, y, '%s %s' % (key, val), 70) + 4
    return cv, y + 20


# ---------------------------------------------------------------- patch

def built_by_default():
    """Names that the families' CMakeLists.txt build without options (an
    orvex_object() line outside any if())."""
    names = set()
    for path in glob.glob(os.path.join(ROOT, 'objects', '*', 'CMakeLists.txt')):
        depth = 0
        with open(path) as f:
            for line in f:
                line = line.split('#', 1)[0].strip()
                if re.match(r'(if|foreach|function|macro)\s*\(', line):
                    depth += 1
                elif re.match(r'end(if|foreach|function|macro)\s*\(', line):
                    depth -= 1
                m = re.match(r'orvex_object\(\s*(\S+)', line)
                if m and depth == 0:
                    names.add(m.group(1))
    return names


BUILT = None


def default_built(name):
    global BUILT
    if BUILT is None:
        BUILT = built_by_default()
    return name in BUILT


def see_also(o, objects):
    """The data's own list, else the nearest objects of the same help file
    (its topic), then of the family; only objects every build has."""
    if 'see_also' in o:
        return list(o['see_also'])
    out = []
    for group in ([p for p in objects if p.get('topic') == o.get('topic')],
                  [p for p in objects if p['family'] == o['family']]):
        # objects that print on the console when created stay out of other
        # objects' help patches
        names = [p['name'] for p in group if p['name'] == o['name'] or
                 (default_built(p['name']) and not p.get('console'))]
        if o['name'] not in names:
            continue
        i = names.index(o['name'])
        for n in names[max(0, i - 2):i] + names[i + 1:i + 3]:
            if n not in out and len(out) < 4:
                out.append(n)
        if len(out) >= 2:
            break
    return out


def make_patch(o, objects):
    cv = Canvas()
    names = o['name'] + ''.join(', ' + a for a in o.get('aliases', []))
    y = TOP_Y
    y += cv.text(LEFT_X, y, '%s - %s' % (names, o['desc']), 90) + 2
    y += cv.text(LEFT_X, y, 'from the %s library - open orvex-help.pd for every object'
                 % LIBRARY, 90) + 16
    top = y
    first = len(cv.rects)

    bottom, main, inits, dacs, fine = place_example(cv, o, top)
    if dacs:
        output_subpatch(cv, dacs)
        bottom = max(bottom, cv.bottom())
    if o.get('dsp'):
        bottom = dsp_row(cv, bottom + 20, bool(dacs))
    left_right = max([r[2] for r in cv.rects[first:]] + [340])

    # right column: notes, then reference, see also, meta
    rx = left_right + COL_GAP
    ry = top
    notes = list(o.get('notes', []))
    if fine:
        # a number box steps by 1 per pixel of a drag, by 0.01 with Shift
        notes.append('Shift-drag a number box for steps of 0.01.')
    for t in notes:
        ry += cv.text(rx, ry, t, RIGHT_CHARS) + GAP
    ry += 10
    ref, ref_h = reference(o)
    cv.sub(rx, ry, 'reference', ref, REF_W, min(ref_h, 900))
    cv.text(rx + 115, ry + 2, 'inlets, outlets, arguments and messages', 30)
    ry += 40
    also = see_also(o, objects)
    if also:
        cv.text(rx, ry, 'see also:', 12)
        ry += LINE_H + 8
        x = rx
        for name in also:
            w = len(name) * CHAR_W + 8
            if x + w > rx + RIGHT_W and x > rx:
                x, ry = rx, ry + 30
            cv.obj(x, ry, name)
            x += w + 12
        ry += 40
    mcv, mh = meta(o)
    cv.sub(rx, ry, 'META', mcv, 560, mh)
    if inits:
        init = Canvas()
        lb = init.obj(20, 20, 'loadbang')
        f = init.obj(20, 50, 'f $0')
        m = init.msg(20, 80, ''.join('; $1-%s %s' % (k, v) for k, v in inits))
        init.connect(lb, 0, f, 0)
        init.connect(f, 0, m, 0)
        init.text(20, 100 + LINE_H * (len(inits) + 1),
                  'sets the number boxes of the example to its start values', 40)
        cv.sub(rx + 100, ry, 'init', init, 420, 200 + LINE_H * len(inits))
    ry += 40
    ry += browse_box(cv, rx, ry, page_path(o['name']), 'open the reference page in the browser')

    width = rx + RIGHT_W + 20
    height = max(bottom, ry, cv.bottom()) + 30
    out = ['#N canvas 60 40 %d %d %d;' % (width, height, FONT)]
    out += cv.render()
    return '\n'.join(out) + '\n', main


FAMILY_TITLES = {
    'filters': 'filters', 'oscillators': 'oscillators and chaotic generators',
    'random': 'noise and randomness', 'delays': 'delays', 'smoothing':
    'smoothing, fades and gain', 'analysis': 'analysis and host signals',
    'multichannel': 'multichannel, panning and selection', 'shaping':
    'waveshaping, pulse logic and signal math', 'messages': 'control messages',
    'midi': 'MIDI input', 'patch': 'patch introspection and user input',
    'math': 'control math and utilities'}


def version():
    with open(os.path.join(ROOT, 'CMakeLists.txt')) as f:
        m = re.search(r'project\(orvex VERSION ([0-9.]+)', f.read())
    return m.group(1) if m else '0'


def overview(objects):
    """orvex-help.pd: the families, each a subpatch with a box per object
    (right-click, Help opens the object's help patch) and its summary."""
    cv = Canvas()
    y = 10
    y += cv.text(20, y, '%s - a library of Pd objects, one module per object: the '
                 'families below hold %d of them' % (LIBRARY, sum(1 + len(o.get('aliases', []))
                                                                   for o in objects)), 80) + 4
    y += cv.text(20, y, 'Load it with [declare -path orvex] in a patch, or name an object '
                 'with its folder: [orvex/fm~]. Open a family below and right-click a box, '
                 'Help, for the object\'s help patch.', 80) + 16
    families = []
    objects = [o for o in objects if default_built(o['name'])]
    for o in objects:
        if o['family'] not in families:
            families.append(o['family'])
    order = list(FAMILY_TITLES)
    families.sort(key=lambda f: order.index(f) if f in order else len(order))
    for fam in families:
        members = [o for o in objects if o['family'] == fam]
        inner = Canvas()
        iy = 10
        iy += inner.text(20, iy, '%s - right-click a box, Help' % FAMILY_TITLES.get(fam, fam),
                         70) + 12
        bw = max(len(o['name']) for o in members) * CHAR_W + 30
        for o in members:
            names = ', '.join(o.get('aliases', []))
            desc = o['desc'] + (' (also %s)' % names if names else '')
            if o.get('deprecated'):
                # a deprecated object says so at error level when it is
                # created: it is named, not created, so the overview opens
                # without an error
                inner.text(20, iy, o['name'], bw // CHAR_W - 4)
                desc += ' - not created here: open %s-help.pd' % o['name']
            else:
                inner.obj(20, iy, o['name'])
            h = inner.text(20 + bw, iy + 2, desc, 64)
            iy += max(h, LINE_H + 6) + 8
        cv.sub(20, y, fam, inner, 20 + bw + 64 * CHAR_W + 30, iy + 20)
        summary = ', '.join(o['name'] for o in members)
        h = cv.text(200, y + 2, '%s: %s' % (FAMILY_TITLES.get(fam, fam), summary), 70)
        y += max(h, LINE_H + 6) + 10
    # the lines some objects print by design when they are created
    mcv = Canvas()
    my = 14
    rows = [('DESCRIPTION', 'overview of the %s library' % LIBRARY)]
    rows += [('CONSOLE', t) for o in objects if not o.get('deprecated')
             for t in o.get('console', [])]
    for key, val in rows:
        my += mcv.text(20, my, '%s %s' % (key, val), 70) + 4
    cv.sub(20, y, 'META', mcv, 560, my + 20)
    y += 40
    y += browse_box(cv, 20, y, page_path('index'), 'open the reference in the browser, with a search')
    out = ['#N canvas 40 40 720 %d %d;' % (y + 30, FONT)]
    out += cv.render()
    return '\n'.join(out) + '\n'


def page_path(name):
    """The object's page of the HTML reference, relative to the help patch
    (the reference is the doc/ folder beside the help patches)."""
    return 'doc/%s.html' % name


def browse_box(cv, x, y, page, text):
    """A message box that opens the page in the system's web browser, and
    under its right end [pd browse], where [pdcontrol] makes the page's path
    absolute (the browser does not know the patch's folder) and opens it.
    Added last, so that the numbers of the patch's other boxes stay as they
    are. Returns the height taken."""
    inner = Canvas()
    boxes = [inner.obj(20, 20, 'inlet'), inner.obj(20, 50, 't b'),
             inner.msg(20, 80, 'dir 0 ' + page), inner.obj(20, 110, 'pdcontrol'),
             inner.msg(20, 140, 'browse $1'), inner.obj(20, 170, 'pdcontrol')]
    for a, b in zip(boxes, boxes[1:]):
        inner.connect(a, 0, b, 0)
    inner.text(200, 110, 'the path beside this patch', 28)
    m = cv.msg(x, y, text)
    w = len(text) * CHAR_W + 14
    s = cv.sub(x + w - 40, y + 30, 'browse', inner, 440, 220)
    cv.connect(m, 0, s, 0)
    return 60


def help_path(o):
    return os.path.join(ROOT, 'objects', o['family'], o['name'] + '-help.pd')


def example_path(o):
    return os.path.join(ROOT, 'objects', o['family'], o['name'] + '-example.pd')


def example_abstraction(o):
    """<name>-example.pd, the abstraction an object that acts only inside one
    is shown in: 'abstraction' holds its boxes as the example does (without
    {box}), each wire through an inlet or outlet of its own."""
    cv = Canvas()
    boxes, conns = parse_example({'example': o['abstraction'], 'box': o['box']})
    for label, kind, x, y, rest in boxes:
        if kind == 'obj':
            cv.obj(x, y, rest, label)
        elif kind == 'text':
            chars = 40
            if rest.startswith('f='):
                wd, rest = rest.split(None, 1)
                chars = int(wd[2:])
            cv.text(x, y, rest, chars)
        else:
            raise ValueError('%s: an example abstraction holds objects and comments' % o['name'])
    for la, oa, lb, ib in conns:
        cv.connect(la, oa, lb, ib)
    out = ['#N canvas 80 60 %d %d %d;' % (cv.right() + 30, cv.bottom() + 30, FONT)]
    out += cv.render()
    return '\n'.join(out) + '\n'


def main():
    objects = load_objects()
    if sys.argv[1:] == ['--list']:
        for o in objects:
            print('%s\t%s\t%s' % (o['name'], o['family'], o['desc']))
            for a in o.get('aliases', []):
                print('%s\t%s\t%s' % (a, o['family'], o['desc']))
        return
    check = sys.argv[1:] == ['--check']
    wanted = set() if check else set(sys.argv[1:])
    out = {}
    if not wanted:
        out[os.path.join(ROOT, 'objects', 'orvex-help.pd')] = overview(objects)
    for o in objects:
        if wanted and o['name'] not in wanted:
            continue
        text, main_box = make_patch(o, objects)
        if main_box is None:
            raise ValueError(o['name'] + ': the example holds no box of the object')
        out[help_path(o)] = text
        if 'abstraction' in o:
            out[example_path(o)] = example_abstraction(o)
    if check:
        stale = [p for pattern in ('*-help.pd', '*-example.pd')
                 for p in sorted(glob.glob(os.path.join(ROOT, 'objects', '*', pattern)))
                 if p not in out]
        differ = []
        for path, text in sorted(out.items()):
            try:
                with open(path) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                differ.append(path)
        for p in differ:
            print('make-help.py: %s differs from what the help data gives'
                  % os.path.relpath(p, ROOT))
        for p in stale:
            print('make-help.py: %s has no help data' % os.path.relpath(p, ROOT))
        if differ or stale:
            print('make-help.py: run scripts/make-help.py and commit the patches')
            sys.exit(1)
        return
    for path, text in out.items():
        with open(path, 'w') as f:
            f.write(text)
        print(path)

if __name__ == '__main__':
    main()
