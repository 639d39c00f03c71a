"""Help texts of the smoothing family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, clicks, ranges  # noqa: F401


SMOOTH_MC = ['Multichannel: the output has as many channels as the left input, each '
             'smoothed on its own. The time/limit inputs ' + MISMATCH + '.']


def smooth(name, desc, box, n_in, msgs, inlets, args, messages, notes, flags=(),
           errors=()):
    # one row per number box, the leftmost inlet's highest
    dy = 30 * max(n_in - 2, 0)
    ex = '\n'.join(['m0 msg 20 0 0', 'm1 msg 55 0 1'] +
                   ['x%d msg %d 0 %s' % (i, 90 + 70 * i, m) for i, m in enumerate(msgs)] +
                   ['a%d atom %d %d 6' % (k, inlet_x(20, box, n_in, k) + (40 if k == 1 else 0)
                                          + (140 if len(msgs) > 2 else 0), 35 + 30 * (k - 1))
                    for k in range(1, n_in)] +
                   ['o obj 20 %d {box}' % (70 + dy), 'k obj 20 %d *~ 400' % (105 + dy),
                    'p obj 20 %d +~ 300' % (135 + dy), 'q obj 20 %d osc~' % (165 + dy),
                    'g0 obj 20 %d *~ 0.1' % (195 + dy), 'd obj 20 %d dac~' % (225 + dy),
                    't text 120 %d f=26 the smoothed value moves the pitch of a sine'
                    % (135 + dy),
                    '> m0.0>o.0 m1.0>o.0 ' + ' '.join('x%d.0>o.0' % i for i in range(len(msgs)))
                    + ' ' + ' '.join('a%d.0>o.%d' % (k, k) for k in range(1, n_in))
                    + ' o.0>k.0 k.0>p.0 p.0>q.0 q.0>g0.0 g0.0>d.0 g0.0>d.1'])
    obj(name=name, family='smoothing', desc=desc, box=box, example=ex, dsp=True,
        inlets=inlets, outlets=['the smoothed signal'], args=args, flags=list(flags),
        messages=messages, notes=notes, multichannel=SMOOTH_MC,
        errors=['"[%s]: channel sizes mismatch"' % name] + list(errors))


smooth('glide~', 'glides to each new input value in a set time, straight or curved',
       'glide~ 300', 2, ['exp 3', 'exp 1', 'reset'],
       ['target (signal, or a float while nothing is connected)',
        'glide time in ms (signal or float); 0 follows the input at once'],
       ['glide time in ms (default 0; when several numbers are given the last counts)'],
       ['exp <float> - exponent of the curve: 1 straight, above 1 slow start and fast '
        'end on rises (mirrored on falls), negative the concave curves',
        'reset - every channel jumps to its input at the next sample'],
       ['A glide of N samples\' time takes N + 1 steps and lands exactly on the target; '
        'a new target during a glide starts from where the output is.'],
       flags=['-exp <float>: exponent (default 1), before the time'],
       errors=['"[glide~]: improper args" - an unknown symbol, -exp without a value, or '
               'a flag right after a number'])

smooth('slew~', 'limits the rate of change of a signal', 'slew~ 2', 2, ['set 0'],
       ['input (signal, or a float while nothing is connected)',
        'limit in units per second (signal or float); 0 freezes the output, a negative '
        'limit lets the input through'],
       ['limit (default 0)'],
       ['set <f1 f2 ...> - jumps the output of channel 1, 2, ... to these values'],
       ['The output moves toward the input by at most limit / sample rate per sample.'])

smooth('slew2~', 'limits the rate of change of a signal, separately up and down',
       'slew2~ 4 0.5', 3, ['set 0'],
       ['input (signal, or a float while nothing is connected)',
        'rise limit in units per second (signal or float)',
        'fall limit in units per second (signal or float)'],
       ['rise limit (default 0)', 'fall limit (default 0)'],
       ['set <f1 f2 ...> - jumps the output of channel 1, 2, ... to these values'],
       ['A limit of 0 freezes that direction; a negative limit lets that direction '
        'through unlimited.'])

smooth('lag~', 'one-pole exponential smoothing with a 60 dB lag time', 'lag~ 500', 2,
       ['reset'],
       ['input (signal, or a float while nothing is connected)',
        'lag time in ms (signal or float): the time a step takes to come within 60 dB '
        'of its new value; 0 or below follows at once'],
       ['lag time in ms (default 0)'],
       ['reset - every channel jumps to its input at the first sample of the next block'],
       ['After the lag time the distance to a steady input is a thousandth of the step.'])

obj(name='decay~', family='smoothing',
    desc='leaky integrator: every input or impulse decays by 60 dB in a set time',
    box='decay~ 500',
    example='\n'.join(['m0 msg 20 0 bang', 'm1 msg 70 0 0.3', 'm2 msg 110 0 clear',
                       'a atom 140 35 6', 'o obj 20 70 {box}', 's obj 120 70 osc~ 440',
                       'm obj 20 110 *~', 'g0 obj 20 145 *~ 0.2', 'd obj 20 180 dac~',
                       't text 130 110 f=22 the decay is an envelope for a sine',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 a.0>o.1 o.0>m.0 s.0>m.1 m.0>g0.0 '
                       'g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['signal (signal only) to integrate; a bang or a float adds an impulse',
            'decay time in ms (signal or float): time to fall by 60 dB; 0 or below passes '
            'the input unchanged'],
    outlets=['the decaying sum'],
    args=['decay time in ms (default 1000; further numbers are ignored)'],
    messages=['bang - an impulse of the stored height (1 at first) at the next block',
              '<float> - stores the height and starts an impulse',
              'clear - sets every channel\'s value to 0'],
    notes=['The impulse takes the place of channel 1\'s first input sample of the next '
           'block.'],
    multichannel=['Multichannel: the output has as many channels as the left input, '
                  'each decaying on its own. The time input must ' + MISMATCH + '.'],
    errors=['"[decay~]: channel sizes mismatch"',
            '"[decay~]: improper args" - an argument that is not a number'])

clicks({'glide~': ['1'], 'slew~': ['1'], 'slew2~': ['1'], 'lag~': ['1'], 'decay~': ['bang']})
ranges({
    'glide~': {'a1': (0, 5000)}, 'slew~': {'a1': (0, 100)},
    'slew2~': {'a1': (0, 100), 'a2': (0, 100)}, 'lag~': {'a1': (0, 5000)},
    'decay~': {'a': (0, 5000)}})
