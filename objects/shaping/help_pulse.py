"""Help texts of the pulse and trigger logic objects. Read by
scripts/make-help.py."""
from help_common import obj, inlet_x  # noqa: F401


# A 0/1 square gate at 4 Hz: a sine pushed into the clip.
GATE = ['s obj 20 0 osc~ 4', 'k obj 20 30 *~ 1e+06', 'c obj 20 60 clip~ 0 1', '> s.0>k.0 k.0>c.0']
SINE = ['c obj 20 0 osc~ 2']
STEPS = ['n obj 20 0 noise~', 'ph obj 90 0 phasor~ 5', 'c obj 20 30 samphold~',
         '> n.0>c.0 ph.0>c.1']


def _bottom(lines):
    """Lowest edge and rightmost edge of the source boxes."""
    bottom, right = 0, 0
    for l in lines:
        parts = l.split(None, 4)
        x, y, text = int(parts[2]), int(parts[3]), parts[4] if len(parts) > 4 else ''
        bottom = max(bottom, y + 21)
        right = max(right, x + len(text) * 7 + 6)
    return bottom, right


def example(box, src=GATE, n_in=1, msgs=(), atoms=(), outs=('click',), src_in=0, into=None):
    """The source (label c, or `into`) into inlet src_in of the object; below
    the source one row with the messages (to the right of the source's boxes)
    and the number boxes over the other inlets, so that every wire starts
    under that row and no wire runs through a box; under the object each
    outlet either as clicks (through *~ 0.3 to the DAC) or as the pitch of an
    oscillator (out * mul + add Hz)."""
    lines, conns = [], []
    for s in src:
        if s.startswith('>'):
            conns += s[1:].split()
        else:
            lines.append(s)
    conns.append('%s.0>o.%d' % (into or 'c', src_in))
    bottom, right = _bottom(lines)
    ry = bottom + 20
    x = max(right + 20, 90)
    for i, m in enumerate(msgs):
        lines.append('m%d msg %d %d %s' % (i, x, ry, m))
        conns.append('m%d.0>o.0' % i)
        x += len(m) * 7 + 24
    for k in atoms:
        x = max(x, inlet_x(20, box, n_in, k))
        lines.append('a%d atom %d %d 6' % (k, x, ry))
        conns.append('a%d.0>o.%d' % (k, k))
        x += 6 * 7 + 18
    oy = ry + 50
    lines.append('o obj 20 %d {box}' % oy)
    n_out = len(outs)
    pitched = any(kind != 'click' for kind in outs)
    for j, kind in enumerate(outs):
        gx = 20 if j == 0 else max(inlet_x(20, box, n_out, j), 150)
        if kind == 'click':
            # beside a pitch chain the click joins at the chain's last row
            lines.append('g%d obj %d %d *~ 0.3' % (j, gx, oy + (130 if pitched and j else 40)))
            conns += ['o.%d>g%d.0' % (j, j), 'g%d.0>d.%d' % (j, min(j, 1))]
        else:
            mul, add = kind
            lines += ['p%d obj %d %d *~ %s' % (j, gx, oy + 40, mul),
                      'q%d obj %d %d +~ %s' % (j, gx, oy + 70, add),
                      'w%d obj %d %d osc~' % (j, gx, oy + 100),
                      'g%d obj %d %d *~ 0.1' % (j, gx, oy + 130)]
            conns += ['o.%d>p%d.0' % (j, j), 'p%d.0>q%d.0' % (j, j), 'q%d.0>w%d.0' % (j, j),
                      'w%d.0>g%d.0' % (j, j), 'g%d.0>d.0' % j, 'g%d.0>d.1' % j]
    lines.append('d obj 20 %d dac~' % (oy + (175 if pitched else 85)))
    return '\n'.join(lines) + '\n> ' + ' '.join(conns)


EDGE = ('a rising edge is a sample above 0 after one at 0 or below')
STEP = ('a trigger is a step: a nonzero sample after a 0')

obj(name='pulsediv~', family='shaping', desc='pulse divider: every N-th trigger left, the '
    'others right',
    box='pulsediv~ 3',
    example=example('pulsediv~ 3', src=['c obj 20 0 osc~ 8'], n_in=2,
                    msgs=('div 2', 'div 4', 'start 0'), outs=('click', 'click')),
    dsp=True,
    inlets=['triggers (signal only); ' + EDGE,
            'reset (signal): above 0 restarts the count at the start value'],
    outlets=['1 for every N-th trigger', '1 for the other triggers'],
    args=['division N (default 1; below 1 becomes 1)',
          'start (default 0): with start s the first trigger counts as number s + 1'],
    messages=['div <float> - new division (at least 1)',
              'start <float> - the count a reset loads (not lowered by 1 as the argument '
              'is: start 0 makes the trigger after a reset the second one)'],
    notes=['pulsediv~ 3 sends triggers 1, 4, 7 ... left; pulsediv~ 3 2 sends 2, 5, 8 ... '
           'left. Single-channel object.'])

obj(name='pulsecount~', family='shaping', desc='counts triggers: 1, 2, ... up to a maximum '
    'and round again',
    box='pulsecount~ 4',
    example=example('pulsecount~ 4', src=['c obj 20 0 osc~ 6'], n_in=2,
                    msgs=('bang', 'max 8', 'max 3', 'max 0'), outs=((110, 0),)),
    dsp=True,
    inlets=['triggers (signal only); ' + EDGE,
            'reset (signal): above 0 makes the next trigger count 1'],
    outlets=['the count, held between triggers (0 before the first)'],
    args=['maximum (default 0: none; the integer part counts)'],
    messages=['bang - the next trigger counts 1', 'max <float> - new maximum (below 1: none)'],
    notes=['In the example the count plays an arpeggio on 110 Hz. Single-channel object.'])

obj(name='toggleff~', family='shaping', desc='toggle flip-flop: each trigger flips the output '
    'between 0 and 1',
    box='toggleff~',
    example=example('toggleff~', src=SINE, outs=((220, 220),)),
    dsp=True,
    inlets=['triggers (signal only); ' + EDGE + ' (an input held above 0 toggles once)'],
    outlets=['0 or 1'],
    args=['initial state (nonzero: on from the first sample; default off)'],
    notes=['Single-channel object.'])

obj(name='gate2imp~', family='shaping', desc='an impulse at the start of each gate',
    box='gate2imp~',
    example=example('gate2imp~'),
    dsp=True,
    inlets=['gate (signal or float)'],
    outlets=['at a step (a nonzero sample after a 0) the input\'s value for that sample, '
             'otherwise 0'],
    args=[],
    notes=['Single-channel object.'])

obj(name='above~', family='shaping', desc='impulses where a signal rises above a threshold '
    'and where it falls back',
    box='above~ 0.5',
    example=example('above~ 0.5', src=SINE, n_in=2, atoms=(1,), outs=('click', 'click')),
    dsp=True,
    inlets=['signal (signal or float)', 'threshold (signal or float)'],
    outlets=['1 where the input goes above the threshold (NaN counts as above)',
             '1 where it comes back to the threshold or below'],
    args=['threshold (default 0)'],
    notes=['Single-channel object.'])

obj(name='changed~', family='shaping', desc='1 at every sample that differs from the '
    'previous one by more than a threshold',
    box='changed~',
    example=example('changed~', src=STEPS, n_in=2, atoms=(1,)),
    dsp=True,
    inlets=['signal (signal only)', 'threshold (signal or float); below 0, any difference '
            'counts'],
    outlets=['1 where |x - previous x| exceeds the threshold, else 0'],
    args=['threshold (default 0; negative becomes 0)'],
    notes=['With threshold 0 every change gives 1. Single-channel object.'])

obj(name='changed2~', family='shaping', desc='direction of a signal\'s change, and impulses '
    'where it turns',
    box='changed2~',
    example=example('changed2~', src=['c obj 20 0 osc~ 1'], outs=('click', (100, 300))),
    dsp=True,
    inlets=['signal (signal only)'],
    outlets=['1 where the signal starts rising or falling anew (a non-zero direction '
             'different from the previous sample\'s)',
             'direction: 1 rising, -1 falling, 0 unchanged'],
    args=[],
    notes=['Single-channel object.'])

obj(name='trighold~', family='shaping', desc='holds the input\'s value from each trigger to '
    'the next',
    box='trighold~',
    example=example('trighold~', src=GATE + ['r obj 100 60 phasor~ 0.3', 'm obj 20 95 *~',
                                               '> c.0>m.0 r.0>m.1'],
                    msgs=('clear',), outs=((500, 200),), into='m'),
    dsp=True,
    inlets=['signal (signal or float); ' + STEP],
    outlets=['the input\'s value at the last trigger (0 at first)'],
    args=[],
    messages=['clear - the held value becomes 0'],
    notes=['In the example a slow ramp is gated: each gate start holds a new pitch. '
           'Single-channel object.'])

obj(name='lastvalue~', family='shaping', desc='the value a signal had before its latest change',
    box='lastvalue~',
    example=example('lastvalue~', src=STEPS, n_in=2, outs=((200, 400),)),
    dsp=True,
    inlets=['signal (signal only)', 'float: sets the current value (the next different '
            'sample sends it out)'],
    outlets=['the previous value, held until the next change'],
    args=['initial current value (default 0)'],
    notes=['Fed the steps 1, 2, 3 it outputs 0 until the first change, then 1, then 2. '
           'Single-channel object.'])

obj(name='sh~', family='shaping', desc='sample and hold, by gate or by trigger',
    box='sh~ -tr 0.5',
    example=example('sh~ -tr 0.5', src=['c obj 20 0 noise~', 't obj 90 0 osc~ 4',
                                        '> t.0>o.1'],
                    n_in=2, msgs=('bang', 'gate', 'trigger', 'thresh 0.9'),
                    outs=((300, 500),)),
    dsp=True,
    inlets=['signal to sample (signal or float); takes the messages',
            'trigger or gate (signal; 0 while nothing is connected)'],
    outlets=['the held value'],
    args=['threshold (default 0)', 'initial held value (default 0)',
          'mode (nonzero: trigger mode; default gate mode)'],
    flags=['-tr: trigger mode (before the numbers)'],
    messages=['bang - take the input at the first sample of the next block',
              'set <float> - the held value', 'thresh <float> - the threshold',
              'trigger - take the input where the control crosses the threshold upwards',
              'gate - follow the input while the control is above the threshold, hold '
              'otherwise'],
    notes=['Single-channel object.'],
    errors=['"sh~: improper args" - a symbol other than -tr, or one after a number; the '
            'box is not created'])

SEQ_MSGS = ['bang - trigger at the first sample of the next block',
            'goto <float> - the next trigger plays position f (counted from 1); past the '
            'end it gives 0 with the end impulse and starts over',
            'set <list> - a new list (at most 1024 values), from its start; no values: the '
            'single value 1']

obj(name='impseq~', family='shaping', desc='each trigger sends the next list value as an '
    'impulse',
    box='impseq~ 0.2 0.5 1',
    example=example('impseq~ 0.2 0.5 1', msgs=('bang', 'goto 1', 'set 1 0.3 0.3 0.3'),
                    outs=('click', 'click')),
    dsp=True,
    inlets=['triggers (signal only); ' + STEP],
    outlets=['the list values as one-sample impulses',
             '1 together with the last value of the list'],
    args=['the list (default the single value 1; at most 1024, non-numbers read as 0)'],
    messages=SEQ_MSGS,
    notes=['impseq~ 10 20 30 triggered four times gives 10, 20, 30, 10. Single-channel '
           'object.'])

obj(name='sequencer~', family='shaping', desc='step sequencer: each trigger moves to the next '
    'list value, held until the next',
    box='sequencer~ 220 330 440 550',
    example=example('sequencer~ 220 330 440 550', msgs=('bang', 'goto 1', 'set 220 275 330'),
                    outs=((1, 0), 'click')),
    dsp=True,
    inlets=['triggers (signal only); ' + STEP],
    outlets=['the current list value (0 before the first trigger)',
             '1 together with the last value of the list'],
    args=['the list (default the single value 1; at most 1024, non-numbers read as 0)'],
    messages=SEQ_MSGS,
    notes=['Single-channel object.'])

obj(name='phaseseq~', family='shaping', desc='impulses as a phase passes a list of points',
    box='phaseseq~ 0 0.25 0.5 0.625 0.75',
    example=example('phaseseq~ 0 0.25 0.5 0.625 0.75', src=['c obj 20 0 phasor~ 1'],
                    msgs=('set 0 0.5', 'set 0 0.1 0.2 0.6'), outs=('click', (110, 220))),
    dsp=True,
    inlets=['phase (signal or float), normally a ramp from 0 to 1'],
    outlets=['1 where the phase reaches or passes the next point (at a wrap only a point '
             'at 0 fires)',
             'the index of the point waited for'],
    args=['the points (default none: both outlets stay 0; at most 1024)'],
    messages=['set <list> - new points, from the first; no values: none'],
    notes=['Points are taken in order, so list them ascending. Single-channel object.'])

obj(name='status~', family='shaping', desc='impulses where a signal turns on and off',
    box='status~',
    example=example('status~', outs=('click', 'click')),
    dsp=True,
    inlets=['signal (signal or float)'],
    outlets=['1 where the input leaves 0', '1 where it returns to 0'],
    args=['initial state (nonzero: on, so a first sample of 0 is a turn-off)'],
    notes=['Single-channel object.'])
