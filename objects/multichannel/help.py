"""Help texts of the multichannel family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH  # noqa: F401


# panners

PERCH = ('a float sets every channel at the next block; the "%s" list sets one value '
         'per channel')

obj(name='pan2~', family='multichannel',
    desc='equal-power pan of a (multichannel) signal to a left and a right outlet',
    box='pan2~ 0',
    example=chain('pan2~ 0', n_in=2, n_out=2, src='osc~ 330', atoms=(1,),
                  msgs=('pan -1', 'pan 0', 'pan 1')),
    dsp=True,
    inlets=['signal to pan (signal only, multichannel)',
            'position, -1 (left) to 1 (right): a connected signal, or floats and the '
            '"pan" list while nothing is connected; values beyond are held at -1 and 1'],
    outlets=['left', 'right'],
    args=['initial position (default 0, the centre, both gains at the sine of 45 degrees)'],
    messages=['pan <f1 f2 ...> - one position per input channel; a single value applies '
              'to every channel; a new length rebuilds the DSP graph (up to 1024 values)',
              '<float> at the right inlet - ' + (PERCH % 'pan').split(';')[0]],
    multichannel=['Multichannel: both outlets have as many channels as the input. The '
                  'position (a signal, or the "pan" list) has one value for all channels '
                  'or exactly one per input channel; any other count silences both '
                  'outlets with the mismatch error.'],
    errors=['"[pan2~]: channel sizes mismatch"'])

obj(name='pan4~', family='multichannel',
    desc='equal-power pan of one signal to four speakers on the corners of a square',
    box='pan4~ 0 0',
    example='\n'.join(['s obj 20 0 osc~ 330', 'a1 atom 110 0 5', 'a2 atom 170 0 5',
                       'o obj 20 40 {box}', 'g0 obj 20 80 *~ 0.1', 'g1 obj 90 80 *~ 0.1',
                       'g2 obj 160 80 *~ 0.1', 'g3 obj 230 80 *~ 0.1',
                       'd obj 20 120 dac~ 1 2 3 4',
                       '> s.0>o.0 a1.0>o.1 a2.0>o.2 o.0>g0.0 o.1>g1.0 o.2>g2.0 o.3>g3.0 '
                       'g0.0>d.0 g1.0>d.1 g2.0>d.2 g3.0>d.3']),
    dsp=True,
    inlets=['signal to pan (signal only; its first channel is used)',
            'x position, -1 to 1 (signal or float)',
            'y position, -1 to 1 (signal or float)'],
    outlets=['speaker at x -1, y -1', 'speaker at x -1, y 1', 'speaker at x 1, y 1',
             'speaker at x 1, y -1 (with -mc: one outlet carrying these four as channels '
             '1 to 4)'],
    args=['x position (default 0)', 'y position (default 0; only after an x)'],
    flags=['-mc: one four-channel outlet instead of four outlets (before the numbers; '
           'other symbols there are skipped)'],
    notes=['Both positions can move at audio rate.'])

obj(name='pan.stereo~', family='multichannel',
    desc='balance pan of a stereo pair that folds the far side into the near one',
    box='pan.stereo~ 0',
    example='\n'.join(['m0 msg 20 0 pan -1', 'm1 msg 85 0 pan 0', 'm2 msg 145 0 pan 1',
                       's obj 20 40 osc~ 300', 's2 obj 100 40 osc~ 450', 'a2 atom 180 75 5',
                       'o obj 20 110 {box}', 'g0 obj 20 150 *~ 0.1', 'g1 obj 110 150 *~ 0.1',
                       'd obj 20 190 dac~',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 s.0>o.0 s2.0>o.1 a2.0>o.2 o.0>g0.0 '
                       'o.1>g1.0 g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['left signal (signal only, multichannel)',
            'right signal (as many channels as the left)',
            'pan, -1 to 1: a connected signal, or floats and the "pan" list while '
            'nothing is connected'],
    outlets=['left', 'right'],
    args=['initial pan (default 0)'],
    messages=['pan <f1 f2 ...> - one pan value per channel; a single value applies to '
              'every channel; a new length rebuilds the DSP graph (up to 1024 values)'],
    notes=['Toward the right the left side closes along the pan curve and its signal is '
           'folded into the right; at 1 the right outlet gives (R + L) / 2 and the left '
           'is silent. The same holds mirrored for the left.'],
    multichannel=['Multichannel: both outlets have as many channels as the left input. '
                  'The right input must have the same count; the pan has one value for '
                  'all channels or one per channel. Otherwise both outlets are silent '
                  'with the mismatch error.'],
    errors=['"[pan.stereo~]: channel sizes mismatch"'])

obj(name='pan.mc~', family='multichannel',
    desc='pans one signal around a ring of N channels of one multichannel outlet',
    box='pan.mc~ 4 1',
    example='\n'.join(['m0 msg 20 0 open 1', 'm1 msg 90 0 open 0', 'm2 msg 160 0 offset 0.25',
                       's obj 20 40 osc~ 330', 'a1 atom 110 40 5', 'p obj 170 40 phasor~ 0.2',
                       'a3 atom 240 75 5', 'o obj 20 110 {box}', 'u obj 20 145 snake~ out 4',
                       'g0 obj 20 180 *~ 0.1', 'g1 obj 90 180 *~ 0.1', 'g2 obj 160 180 *~ 0.1',
                       'g3 obj 230 180 *~ 0.1', 'd obj 20 215 dac~ 1 2 3 4',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 s.0>o.0 a1.0>o.1 p.0>o.2 a3.0>o.3 '
                       'o.0>u.0 u.0>g0.0 u.1>g1.0 u.2>g2.0 u.3>g3.0 g0.0>d.0 g1.0>d.1 '
                       'g2.0>d.2 g3.0>d.3']),
    dsp=True,
    inlets=['signal to pan (one channel only)',
            'gain (signal or float, default 1); x position in cartesian mode',
            'position in turns, 0 to 1 is one revolution (signal or float, default 0); '
            'y position in cartesian mode',
            'spread (signal or float; below 0.1 counts as 0.1): the source is a half-sine '
            'lobe 2 x spread channels wide'],
    outlets=['N channels'],
    args=['number of channels N (default 2; held between 2 and 4096)',
          'spread (default 1)', 'offset (default 0)'],
    flags=['-cartesian: x and y instead of gain and position',
           '-open: speakers on a line, the positions spaced over N - 1 intervals',
           'flags come before the numbers'],
    messages=['n <float> - number of channels (2 to 4096); the DSP graph is rebuilt',
              'offset <float> - turns the ring (held between 0 and 1)',
              'open <float> - nonzero: open (line) mode; 0: ring',
              'cartesian <float> - nonzero: x/y inputs; 0: gain/position'],
    multichannel=['Multichannel: the outlet has N channels. The signal, gain/x and '
                  'position/y inputs take one channel each; more silences the outlet '
                  'with the error below.'],
    errors=['"[pan.mc~]: improper args" - an unknown symbol or a flag after a number',
            '"[pan.mc~] input channels cannot be greater than 1"'])

obj(name='rotate~', family='multichannel',
    desc='rotates N channels around a ring of N outlets by a position',
    box='rotate~ 2 0',
    example='\n'.join(['s obj 20 0 osc~ 300', 's2 obj 100 0 osc~ 450',
                       'p obj 180 0 phasor~ 0.1', 'o obj 20 40 {box}',
                       'g0 obj 20 80 *~ 0.1', 'g1 obj 110 80 *~ 0.1', 'd obj 20 120 dac~',
                       '> s.0>o.0 s2.0>o.1 p.0>o.2 o.0>g0.0 o.1>g1.0 g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['channel 1 (signal only); further inlets: channels 2 to N',
            'last inlet: position (signal or float); 1/N moves every input one outlet '
            'up, with an equal-power crossfade between neighbours'],
    outlets=['outlets 1 to N: the rotated channels'],
    args=['number of channels N (held between 2 and 4096)', 'initial position (default 0)'],
    notes=['A position of a whole turn or more, either way, leaves the channels where '
           'they are. Each inlet and outlet carries one channel; see rotate.mc~ for one '
           'multichannel signal.'],
    errors=['"[rotate~]: no memory for N channels"',
            '"[rotate~]: no memory for blocks of N samples"'])

obj(name='rotate.mc~', family='multichannel',
    desc='rotates the channels of one multichannel signal around a ring',
    box='rotate.mc~ 0',
    example='\n'.join(['s obj 20 0 osc~ 300', 's2 obj 100 0 osc~ 450', 'm obj 20 35 snake~ in 2',
                       'p obj 130 35 phasor~ 0.1', 'o obj 20 70 {box}', 'u obj 20 105 snake~ out 2',
                       'g0 obj 20 140 *~ 0.1', 'g1 obj 110 140 *~ 0.1', 'd obj 20 175 dac~',
                       '> s.0>m.0 s2.0>m.1 m.0>o.0 p.0>o.1 o.0>u.0 u.0>g0.0 u.1>g1.0 '
                       'g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['multichannel signal (signal only)',
            'position (signal or float; its first channel is used): 1/N moves every '
            'channel one up'],
    outlets=['as many channels as the input, rotated'],
    args=['initial position (default 0)'],
    multichannel=['Multichannel: the N channels of the input form the ring.'],
    errors=['"[rotate.mc~]: no memory for N channels of M samples"'])

obj(name='spread~', family='multichannel',
    desc='spreads M inputs evenly over N outputs',
    box='spread~ 2 4 1',
    example='\n'.join(['s obj 20 0 osc~ 300', 's2 obj 100 0 osc~ 450', 'a atom 180 0 5',
                       'o obj 20 40 {box}', 'g0 obj 20 80 *~ 0.1', 'g1 obj 90 80 *~ 0.1',
                       'g2 obj 160 80 *~ 0.1', 'g3 obj 230 80 *~ 0.1',
                       'd obj 20 120 dac~ 1 2 3 4',
                       '> s.0>o.0 s2.0>o.1 a.0>o.2 o.0>g0.0 o.1>g1.0 o.2>g2.0 o.3>g3.0 '
                       'g0.0>d.0 g1.0>d.1 g2.0>d.2 g3.0>d.3']),
    dsp=True,
    inlets=['inlets 1 to M: the input signals (one channel each)',
            'last inlet: spread (signal or float; below 0.1 counts as 0.1)'],
    outlets=['outlets 1 to N'],
    args=['number of inputs M (default 2; held between 2 and 4096)',
          'number of outputs N (default 2; held between 2 and 4096)', 'spread (default 1)'],
    notes=['Input 1 is centred on output 1 and input M on output N, each as a half-sine '
           'lobe 2 x spread outputs wide that wraps around the ring.'],
    errors=['"[spread~]: no memory for M inputs and N outputs"'])

obj(name='spread.mc~', family='multichannel',
    desc='spreads the channels of one multichannel signal evenly over N channels',
    box='spread.mc~ 4 1',
    example='\n'.join(['m0 msg 20 0 n 2', 'm1 msg 60 0 n 4', 's obj 20 35 osc~ 300',
                       's2 obj 100 35 osc~ 450', 'm obj 20 70 snake~ in 2', 'a atom 130 70 5',
                       'o obj 20 105 {box}', 'u obj 20 140 snake~ out 4',
                       'g0 obj 20 175 *~ 0.1', 'g1 obj 90 175 *~ 0.1', 'g2 obj 160 175 *~ 0.1',
                       'g3 obj 230 175 *~ 0.1', 'd obj 20 210 dac~ 1 2 3 4',
                       '> m0.0>o.0 m1.0>o.0 s.0>m.0 s2.0>m.1 m.0>o.0 a.0>o.1 o.0>u.0 '
                       'u.0>g0.0 u.1>g1.0 u.2>g2.0 u.3>g3.0 g0.0>d.0 g1.0>d.1 g2.0>d.2 '
                       'g3.0>d.3']),
    dsp=True,
    inlets=['multichannel signal of M channels (signal only)',
            'spread (signal or float; its first channel; below 0.1 counts as 0.1)'],
    outlets=['N channels'],
    args=['number of output channels N (default 2; held between 2 and 4096)',
          'spread (default 1)'],
    messages=['n <float> - number of output channels (2 to 4096); the DSP graph is '
              'rebuilt when it changes'],
    multichannel=['Multichannel: input channel 1 is centred on output 1 and channel M on '
                  'output N. A one-channel input gives silence.'],
    errors=['"[spread.mc~]: no memory for N outputs"'])

obj(name='width~', family='multichannel', desc='mid/side width control of a stereo pair',
    box='width~ 1',
    example='\n'.join(['m0 msg 20 0 width 0', 'm1 msg 100 0 width 1', 'm2 msg 180 0 width 2',
                       's obj 20 40 osc~ 300', 's2 obj 100 40 osc~ 302', 'a2 atom 180 75 5',
                       'o obj 20 110 {box}', 'g0 obj 20 150 *~ 0.1', 'g1 obj 110 150 *~ 0.1',
                       'd obj 20 190 dac~',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 s.0>o.0 s2.0>o.1 a2.0>o.2 o.0>g0.0 '
                       'o.1>g1.0 g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['left signal (signal only, multichannel)',
            'right signal (as many channels as the left)',
            'width: a connected signal, or floats and the "width" list while nothing is '
            'connected'],
    outlets=['left', 'right'],
    args=['initial width (default 1)'],
    messages=['width <f1 f2 ...> - one width per channel; a single value applies to '
              'every channel; a new length rebuilds the DSP graph (up to 1024 values)'],
    notes=['1 passes the pair unchanged, 0 makes it mono, -1 swaps the sides, above 1 '
           'widens it (the side signal is scaled by the width).'],
    multichannel=['Multichannel: both outlets have as many channels as the left input. '
                  'The right input must have the same count; the width has one value '
                  'for all channels or one per channel. Otherwise both outlets are '
                  'silent with the mismatch error.'],
    errors=['"[width~]: channel sizes mismatch"'])

# plumbing: a three-channel source shared by several examples
THREE = ['s0 obj 20 0 osc~ 220', 's1 obj 100 0 osc~ 330', 's2 obj 180 0 osc~ 440',
         'sn obj 20 35 snake~ in 3']
THREE_C = 's0.0>sn.0 s1.0>sn.1 s2.0>sn.2'


def show(label, y, n, x=20):
    """n channels of box 'label' split by snake~ out into env~ meters."""
    lines = ['%su obj %d %d snake~ out %d' % (label, x, y, n)]
    conns = ['%s.0>%su.0' % (label, label)]
    for k in range(n):
        lines.append('%se%d obj %d %d env~' % (label, k, x + 70 * k, y + 35))
        lines.append('%sn%d atom %d %d 5' % (label, k, x + 70 * k, y + 65))
        conns += ['%su.%d>%se%d.0' % (label, k, label, k), '%se%d.0>%sn%d.0' % (label, k, label, k)]
    return lines, conns


def plumb(name, desc, box, body, conns, **kw):
    obj(name=name, family='multichannel', desc=desc, box=box,
        example='\n'.join(body) + '\n> ' + ' '.join(conns), dsp=True, **kw)


# merge~, unmerge~, pick~, get~, sum~, select~, add~, group~, lace~, delace~,
# slice~ and repeat~ keep the help patches written with them.
