"""Shared pieces of the help data files (objects/<family>/help*.py).

Each data file calls obj(...) once per object. Read by make-help.py.

Fields: name, family, desc (one line), box (the object box shown), example
(boxes 'label kind x y text', connections '> a.0>b.1'; {box} stands for the
box), dsp (add DSP switches), inlets, outlets, args, flags, messages,
multichannel, notes, errors (console texts, quoted as printed); optional:
see_also (names, or boxes with arguments; default: the neighbours in the same
help file, then in the family); aliases (other class names that share this
help patch); console (lines the object prints by design when it is created,
verbatim; the help patch's META lists them and the checks accept them);
deprecated (True: the overview names the object without creating it, as it
complains when created); abstraction (the boxes of <name>-example.pd, an
abstraction the example uses, for an object that acts only inside one);
click (the texts of the message boxes the example needs clicked before it
shows anything, in order; by default nothing is clicked in an example with
sound and the first message box in one without); effect (for an example
whose effect a pd without a GUI cannot see, what the user sees instead: the
check then only opens it and clicks). Set with clicks() and ranges() at the
end of a data file: click, and the range of every number box the user drags.

Example lines: 'label obj|msg x y text', 'label atom x y [width] [=value]
[label]' (a number box; without a value or label, those of the inlet it feeds
and of the matching creation argument are used), 'label sym|list x y
[width]', 'label text x y [f=chars] text', 'label array x y NAME SIZE [W H
[LOW HIGH]]' (a graph of an array). A dac~ becomes [pd output], which sits
behind the patch's volume slider.

An inlet or outlet item is a text, or (count, text) for one that stands for
several inlets or outlets of the box shown (the reference numbers them, and
a test compares the total with the instance).
"""

OBJECTS = []

LIBRARY = 'orvex'
LICENSE = 'BSD-3-Clause'
AUTHOR = 'the orvex developers'


def obj(**kw):
    OBJECTS.append(kw)


def inlet_x(x, text, n_in, k):
    """x position of inlet k of a box at x showing text with n_in inlets."""
    w = max(len(text) * 7 + 6, 28)
    if n_in < 2:
        return x
    return x + int((w - 7) * k / (n_in - 1))


def chain(box, n_in=1, n_out=1, src='noise~', src_in=0, atoms=(), msgs=(), out='dac',
          extra='', src2=None, labels=None):
    """A signal example: a source top left with the messages in one row to its
    right, number boxes for the other inlets below that row and to its right
    (one row each, stepping right, the leftmost inlet's first), so that no wire
    runs through a box; the object, and its outlets through [*~ 0.1] to dac~.
    labels: {inlet: label} for number boxes whose inlet description does not
    start with a good name."""
    lines, conns = [], []
    if src:
        lines.append('s obj 20 0 %s' % src)
        conns.append('s.0>o.%d' % src_in)
        x0 = 20 + len(src) * 7 + 30
    else:
        x0 = 20
    x = x0
    starts = []
    for i, m in enumerate(msgs):
        text, inl = (m, 0) if isinstance(m, str) else m
        lines.append('m%d msg %d 0 %s' % (i, x, text))
        conns.append('m%d.0>o.%d' % (i, inl))
        starts.append((x, inlet_x(20, box, n_in, inl)))
        x += len(text) * 7 + 24
    row = 35 if (src or msgs) else 0
    feeds = [(k, 'a%d' % k) for k in atoms]
    if src2:
        feeds.append((src2[1], 's2'))
    oy = row + 30 * len(feeds) + 15

    def clear_of_messages(y):
        """Leftmost x at height y that no message's wire reaches."""
        edge = 20
        for mx, ix in starts:
            edge = max(edge, mx + 3 - (mx - ix) * (y - 21) / float(oy - 21) + 10)
        return int(edge)
    ax = 20
    for k, label in sorted(feeds):
        if k == 0:
            kx = 20
        else:
            ax = max(ax, inlet_x(20, box, n_in, k), clear_of_messages(row))
            kx = ax
        if label == 's2':
            lines.append('s2 obj %d %d %s' % (kx, row, src2[0]))
            conns.append('s2.0>o.%d' % k)
            w = len(src2[0]) * 7 + 8
        else:
            lines.append(('%s atom %d %d 6 ' % (label, kx, row) + (labels or {}).get(k, '')).strip())
            conns.append('%s.0>o.%d' % (label, k))
            w = 6 * 7 + 6
        if k:
            ax = kx + w + 12
        row += 30
    lines.append('o obj 20 %d {box}' % oy)
    if out == 'dac':
        if n_out == 1:
            lines.append('g0 obj 20 %d *~ 0.1' % (oy + 40))
            lines.append('d obj 20 %d dac~' % (oy + 75))
            conns += ['o.0>g0.0', 'g0.0>d.0', 'g0.0>d.1']
        else:
            for j in range(min(n_out, 2)):
                gx = 20 if j == 0 else max(inlet_x(20, box, n_out, j), 100)
                lines.append('g%d obj %d %d *~ 0.1' % (j, gx, oy + 40))
                conns += ['o.%d>g%d.0' % (j, j), 'g%d.0>d.%d' % (j, j)]
            lines.append('d obj 20 %d dac~' % (oy + 75))
    return '\n'.join(lines) + '\n' + extra + '\n> ' + ' '.join(conns)


MISMATCH = ('carry one channel (shared by all channels) or as many channels as the left '
            'input; any other count silences the outlet with the channel sizes mismatch '
            'error at each DSP build')


def control(box, msgs, n_out, n_in=1, prints=None, extra='', extra_conns='', width=12):
    """A control example: message boxes in one row (each to inlet 0 or a given
    inlet), the object, and under every outlet a [print] (the console shows
    the exact message) beside a [list] into a list box that shows it here
    (width characters wide, as wide as what the example prints)."""
    lines, conns = [], []
    x = 20
    for i, m in enumerate(msgs):
        text, inl = (m, 0) if isinstance(m, str) else m
        lines.append('m%d msg %d 0 %s' % (i, x, text))
        conns.append('m%d.0>o.%d' % (i, inl))
        x += len(text) * 7 + 24
    oy = 60
    lines.append('o obj 20 %d {box}' % oy)
    names = prints or ['out%d' % (k + 1) for k in range(n_out)]
    px = 20
    for k in range(n_out):
        lines.append('l%d obj %d %d list' % (k, px, oy + 50))
        lines.append('v%d list %d %d %d' % (k, px, oy + 85, width))
        lines.append('p%d obj %d %d print %s' % (k, px + 50, oy + 50, names[k]))
        conns += ['o.%d>l%d.0' % (k, k), 'l%d.0>v%d.0' % (k, k), 'o.%d>p%d.0' % (k, k)]
        px += max(50 + len('print ' + names[k]) * 7 + 24, width * 7 + 30)
    return '\n'.join(lines) + '\n' + extra + '\n> ' + ' '.join(conns) + ' ' + extra_conns


def clicks(table):
    """Sets the click field ({name: [message texts]}) of objects described so
    far."""
    for o in OBJECTS:
        if o['name'] in table:
            o['click'] = list(table[o['name']])


RANGES = {}


def ranges(table):
    """Number box ranges ({name: {number box label: (low, high)}}): what each
    number box of the example may be dragged or typed to (its inlet's
    accepted range, kept where the example stays stable). make-help.py
    requires one for every number box that no box feeds."""
    for name, boxes in table.items():
        RANGES.setdefault(name, {}).update(boxes)


def arg_note(text):
    """An item of args that is no argument of its own but says how the
    arguments are read: the reference shows it after them, unnumbered."""
    return ('note', text)
