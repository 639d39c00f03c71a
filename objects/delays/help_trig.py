"""Help texts of the triggered delays and timed gates. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, clicks, ranges  # noqa: F401

TIME_MC = ('Multichannel: the outlets have as many channels as the left input, each '
           'channel with triggers and timing of its own. The time input may ' + MISMATCH +
           '.')

ROUND = ('The time becomes samples as time x sample rate / 1000 rounded to the nearest '
         'integer, sample by sample.')


def trig_example(box, label):
    """Clicks make one-sample triggers; the output rings a short decaying sine."""
    return '\n'.join(['b msg 20 0 1', 'b2 msg 55 0 0', 'tt text 100 0 f=24 ' + label,
                      'v obj 20 30 vline~', 'e obj 20 60 rzero~ 1',
                      'a atom %d 60 5' % inlet_x(20, box, 2, 1),
                      'o obj 20 95 {box}', 'r obj 20 130 bp~ 800 40', 's obj 20 165 *~ 4',
                      'd obj 20 200 dac~',
                      '> b.0>v.0 b2.0>v.0 v.0>e.0 e.0>o.0 a.0>o.1 o.0>r.0 r.0>s.0 s.0>d.0 '
                      's.0>d.1'])


obj(name='gatedelay~', family='delays',
    desc='opens its output a set time after its gate opens, closes it with the gate',
    box='gatedelay~ 500',
    example='\n'.join(['g1 msg 20 0 0.7', 'g0 msg 60 0 0', 'tt text 95 0 f=26 gate on / off',
                       'a atom 120 30 5', 'o obj 20 60 {box}', 's obj 150 60 osc~ 330',
                       'x obj 20 95 *~', 'g obj 20 130 *~ 0.1', 'd obj 20 165 dac~',
                       '> g1.0>o.0 g0.0>o.0 a.0>o.1 o.0>x.0 s.0>x.1 x.0>g.0 g.0>d.0 '
                       'g.0>d.1']),
    dsp=True,
    inlets=['gate (signal, or a float while nothing is connected)',
            'delay in ms (signal or float)'],
    outlets=['the gate\'s opening value, from the delay after the gate opened until it '
             'closes; 0 otherwise'],
    args=['delay in ms (default 0)'],
    multichannel=[TIME_MC],
    notes=['A gate that closes before the delay has passed gives nothing. ' + ROUND],
    errors=['"[gatedelay~]: channel sizes mismatch"'],
    see_also=['trig.delay~', 'timed.gate~', 'ffdelay~'])

obj(name='trig.delay~', family='delays',
    desc='delays each trigger by a set time and emits it as a one-sample impulse',
    box='trig.delay~ 250',
    example=trig_example('trig.delay~ 250', 'each click is a trigger'),
    dsp=True,
    inlets=['triggers (signal only): a non-zero sample after a zero one; "ignore"',
            'delay in ms (signal or float)'],
    outlets=['one-sample impulses with the values of the triggers'],
    args=['delay in ms (default 0)', 'ignore (above 0 sets it)'],
    messages=['ignore <float> - above 0: triggers arriving during a countdown are dropped; '
              'otherwise they restart it'],
    multichannel=[TIME_MC],
    notes=['A delay of 0 passes each trigger in its own sample. Lowering the time below '
           'what has already passed lets a pending impulse out at once. ' + ROUND],
    errors=['"[trig.delay~]: channel sizes mismatch"'],
    see_also=['gatedelay~', 'timed.gate~', 'ffdelay~'])

obj(name='trig.delay2~', family='delays',
    desc='the older form of trig.delay~ (deprecated)', deprecated=True,
    box='trig.delay2~ 250',
    example=trig_example('trig.delay2~ 250', 'each click is a trigger'),
    dsp=True,
    inlets=['triggers (signal only): any non-zero sample while no countdown runs',
            'delay in ms (signal or float)'],
    outlets=['one-sample impulses with the values of the triggers'],
    args=['delay in ms (default 0)'],
    multichannel=[TIME_MC],
    notes=['Deprecated: use trig.delay~. The impulse comes one sample later than '
           'trig.delay~\'s, and a held non-zero input starts a new countdown as soon as '
           'one ends. ' + ROUND],
    console=['[trig.delay2]: is deprecated, use just [trig.delay~] now'],
    errors=['"[trig.delay2]: is deprecated, use just [trig.delay~] now" - printed by '
            'every [trig.delay2~] box when it is created (the text names it without its '
            'tilde); the object works all the same',
            '"[trig.delay2~]: channel sizes mismatch"'],
    see_also=['trig.delay~'])

obj(name='timed.gate~', family='delays',
    desc='turns each trigger into a gate of a set duration',
    box='timed.gate~ 300',
    example='\n'.join(['b msg 20 0 bang', 'f msg 65 0 0.3', 'r1 msg 105 0 retrigger 1',
                       'r0 msg 200 0 retrigger 0', 'm msg 260 30 ms 1000',
                       'a atom 350 30 5',
                       'o obj 20 60 {box}', 's obj 150 60 osc~ 330', 'x obj 20 95 *~',
                       'g obj 20 130 *~ 0.1', 'd obj 20 165 dac~',
                       '> b.0>o.0 f.0>o.0 r1.0>o.0 r0.0>o.0 m.0>o.0 a.0>o.1 o.0>x.0 s.0>x.1 '
                       'x.0>g.0 g.0>d.0 g.0>d.1']),
    dsp=True,
    inlets=['triggers (signal only): a non-zero sample after a zero one; bang, float, '
            '"ms", "retrigger"', 'duration in ms (signal or float)'],
    outlets=['the gate: the trigger\'s value for the duration',
             'collisions: the held value for one sample when a trigger hits an open gate'],
    args=['duration in ms (default 0)', 'retrigger (nonzero sets it)'],
    messages=['bang - triggers every channel (at 1 where a channel holds no value yet) at '
              'the start of the next block',
              '<float> - non-zero: every channel takes the value and is triggered; 0 is '
              'ignored',
              'ms <float> - the duration (as a float to the right inlet); negative ignored',
              'retrigger <float> - above 0: a trigger restarts an open gate; otherwise it '
              'collides (one sample of 0 on the left, the held value on the right) and '
              'the gate goes on'],
    multichannel=[TIME_MC + ' A mismatch silences both outlets.'],
    notes=[ROUND],
    errors=['"[timed.gate~]: channel sizes mismatch"'],
    see_also=['trig.delay~', 'gatedelay~', 'ffdelay~'])

clicks({'gatedelay~': ['0.7'], 'trig.delay~': ['1'], 'trig.delay2~': ['1'], 'timed.gate~': ['bang']})
ranges({
    'gatedelay~': {'a': (0, 5000)}, 'trig.delay~': {'a': (0, 5000)},
    'trig.delay2~': {'a': (0, 5000)}, 'timed.gate~': {'a': (0, 5000)}})
