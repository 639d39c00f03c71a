"""Shared pieces of the help data files (objects/<family>/help*.py).

Each data file calls obj(...) once per object. Read by make-help.py.

Fields: name, family, desc (one line), box (the object box shown), example
(boxes 'label kind x y text', connections '> a.0>b.1'; {box} stands for the
box), dsp (add DSP switches), inlets, outlets, args, flags, messages,
multichannel, notes, errors (console texts, quoted as printed).
"""

OBJECTS = []


def obj(**kw):
    OBJECTS.append(kw)


def inlet_x(x, text, n_in, k):
    """x position of inlet k of a box at x showing text with n_in inlets."""
    w = max(len(text) * 7 + 6, 28)
    if n_in < 2:
        return x
    return x + int((w - 7) * k / (n_in - 1))


def chain(box, n_in=1, n_out=1, src='noise~', src_in=0, atoms=(), msgs=(), out='dac',
          extra='', src2=None):
    """A signal example: messages on top, a source, number boxes over the
    inlets they feed, the object, and its outlets through [*~ 0.1] to dac~."""
    lines, conns = [], []
    # the source (or the left number box) top left, the messages in rows to
    # its right, so that no connection runs through a box
    if src:
        lines.append('s obj 20 0 %s' % src)
        conns.append('s.0>o.%d' % src_in)
        x0 = 20 + len(src) * 7 + 24
    elif 0 in atoms:
        lines.append('a0 atom 20 0 6')
        conns.append('a0.0>o.0')
        x0 = 90
    else:
        x0 = 20
    x, y = x0, 0
    for i, m in enumerate(msgs):
        text, inl = (m, 0) if isinstance(m, str) else m
        w = len(text) * 7 + 20
        if x + w > 330:
            x, y = x0, y + 30
        lines.append('m%d msg %d %d %s' % (i, x, y, text))
        conns.append('m%d.0>o.%d' % (i, inl))
        x += w + 8
    base = y
    if src2:
        text, inl = src2
        lines.append('s2 obj %d %d %s' % (inlet_x(20, box, n_in, inl), base + 35, text))
        conns.append('s2.0>o.%d' % inl)
    for k in atoms:
        if k == 0:
            continue
        ax = inlet_x(20, box, n_in, k)
        lines.append('a%d atom %d %d 6' % (k, ax, base + 40))
        conns.append('a%d.0>o.%d' % (k, k))
    oy = base + 80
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


def control(box, msgs, n_out, n_in=1, prints=None, extra='', extra_conns=''):
    """A control example: message boxes in rows (each to inlet 0 or a given
    inlet), the object, a [print] under every outlet."""
    lines, conns = [], []
    x, y = 20, 0
    for i, m in enumerate(msgs):
        text, inl = (m, 0) if isinstance(m, str) else m
        w = len(text) * 7 + 20
        if x + w > 330:
            x, y = 20, y + 30
        lines.append('m%d msg %d %d %s' % (i, x, y, text))
        conns.append('m%d.0>o.%d' % (i, inl))
        x += w + 8
    oy = y + 60
    lines.append('o obj 20 %d {box}' % oy)
    names = prints or ['out%d' % (k + 1) for k in range(n_out)]
    px = 20
    for k in range(n_out):
        lines.append('p%d obj %d %d print %s' % (k, px, oy + 40 + 30 * (k % 2), names[k]))
        conns.append('o.%d>p%d.0' % (k, k))
        px += max(len('print ' + names[k]) * 7 + 14, 70)
    return '\n'.join(lines) + '\n' + extra + '\n> ' + ' '.join(conns) + ' ' + extra_conns
