"""Help texts of the multichannel family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, ranges  # noqa: F401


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
    inlets=[(2, 'channels 1 to N (signal only)'),
            'position (signal or float); 1/N moves every input one outlet '
            'up, with an equal-power crossfade between neighbours'],
    outlets=[(2, 'the rotated channels 1 to N')],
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
    inlets=[(2, 'the input signals 1 to M (one channel each)'),
            'spread (signal or float; below 0.1 counts as 0.1)'],
    outlets=[(4, 'the outputs 1 to N')],
    args=['number of inputs M (default 2; held between 2 and 4096)',
          'number of outputs N (default 2; held between 2 and 4096)', 'spread (default 1)'],
    notes=['Input 1 is centred on output 1 and input M on output N, each as a half-sine '
           'lobe 2 x spread outputs wide that wraps around the ring.'],
    errors=['"[spread~]: no memory for M inputs and N outputs"'])

obj(name='spread.mc~', family='multichannel',
    desc='spreads the channels of one multichannel signal evenly over N channels',
    box='spread.mc~ 4 1',
    example='\n'.join(['m0 msg 200 35 n 2', 'm1 msg 240 35 n 4', 's obj 20 0 osc~ 300',
                       's2 obj 100 0 osc~ 450', 'm obj 20 35 snake~ in 2', 'a atom 130 70 5',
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

# plumbing: the examples feed constant channels (sig~ 1, sig~ 2, ...) and
# show the level of every output channel (env~ and dbtorms give back the
# constant), so the numbers tell which input channel went where.

def sources(n, y=0, first=1, x=20, label='s'):
    """n constant channels 1..n (or first..) joined by snake~ in."""
    lines = ['%s%d obj %d %d sig~ %d' % (label, k, x + 70 * k, y, first + k) for k in range(n)]
    lines.append('%sn obj %d %d snake~ in %d' % (label, x, y + 35, n))
    conns = ['%s%d.0>%sn.%d' % (label, k, label, k) for k in range(n)]
    return lines, conns


def show(label, y, n, x=20):
    """The n channels of box 'label' split by snake~ out, each measured."""
    lines, conns = [], []
    if n > 1:
        lines.append('%su obj %d %d snake~ out %d' % (label, x, y, n))
        conns.append('%s.0>%su.0' % (label, label))
        y += 35
    for k in range(n):
        src = ('%su.%d' % (label, k)) if n > 1 else ('%s.0' % label)
        lines += ['%se%d obj %d %d env~' % (label, k, x + 70 * k, y),
                  '%sd%d obj %d %d dbtorms' % (label, k, x + 70 * k, y + 30),
                  '%sn%d atom %d %d 5 ch %d' % (label, k, x + 70 * k, y + 60, k + 1)]
        conns += ['%s>%se%d.0' % (src, label, k), '%se%d.0>%sd%d.0' % (label, k, label, k),
                  '%sd%d.0>%sn%d.0' % (label, k, label, k)]
    return lines, conns


def msgrow(msgs, x, y, target='o'):
    lines, conns = [], []
    for i, m in enumerate(msgs):
        text, inl = (m, 0) if isinstance(m, str) else m
        lines.append('m%d msg %d %d %s' % (i, x, y, text))
        conns.append('m%d.0>%s.%d' % (i, target, inl))
        x += len(text) * 7 + 24
    return lines, conns


def plumb(name, desc, box, parts, **kw):
    lines, conns = [], []
    for l, c in parts:
        lines += l
        conns += c
    obj(name=name, family='multichannel', desc=desc, box=box,
        example='\n'.join(lines) + '\n> ' + ' '.join(conns), dsp=True, **kw)


LEVELS = ('Each number shows the level of one output channel; the input channels '
          'are constants 1, 2, 3, ... so the numbers tell which input channel went '
          'where. Switch DSP on to see them.')
REBUILD = 'the DSP graph is rebuilt'

plumb('merge~', 'joins its inputs into one multichannel signal', 'merge~ 2',
      [sources(2), (['t obj 180 0 sig~ 3', 'o obj 20 80 {box}'], ['sn.0>o.0', 't.0>o.1']),
       show('o', 115, 3)],
      inlets=[(2, 'the inputs, one per inlet, each of any channel count (signal only)')],
      outlets=['every channel of the first inlet, then every channel of the next, and so on'],
      args=['number of inputs (truncated; below 2 becomes 2)'],
      notes=['Here a two-channel signal and a one-channel signal become channels 1 2 3. '
             + LEVELS])

plumb('unmerge~', 'splits a multichannel signal into parts of a fixed size', 'unmerge~ 2 2',
      [msgrow(['1', '2'], 150, 35), sources(3),
       (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 2),
       (['o1 obj 160 115 env~', 'o1d obj 160 145 dbtorms', 'o1n atom 160 175 5',
         'o2 obj 230 115 env~', 'o2d obj 230 145 dbtorms', 'o2n atom 230 175 5'],
        ['o.1>o1.0', 'o1.0>o1d.0', 'o1d.0>o1n.0', 'o.2>o2.0', 'o2.0>o2d.0', 'o2d.0>o2n.0'])],
      inlets=['multichannel signal; a float sets the channels per part (truncated; held '
              'between 1 and 8); ' + REBUILD],
      outlets=[(2, 'one part each: the next channels-per-part channels of the input'),
               'the extra last outlet: whatever channels are left over (a silent channel '
               'when none are)'],
      args=['number of parts P (truncated; below 2 becomes 2), giving P + 1 outlets',
            'channels per part (truncated; below 1 becomes 1)'],
      notes=['Three channels in parts of two: the first outlet carries channels 1 and 2, '
             'the second channel 3 and the last is silent. With 1 per part each outlet '
             'takes one channel. ' + LEVELS])

plumb('pick~', 'one channel of a multichannel signal, chosen by number', 'pick~ 2',
      [msgrow(['1', '2', '3', '-1', '0'], 150, 35), sources(3),
       (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 1)],
      inlets=['multichannel signal; a float picks another channel at the next block'],
      outlets=['one channel'],
      args=['channel number from 1 (truncated; default 0, silence)'],
      notes=['A negative number counts from the end: -1 is the last channel. 0 or a '
             'number beyond the channel count gives silence. ' + LEVELS])

plumb('get~', 'any list of channels of a multichannel signal, in any order', 'get~ 3 1 1',
      [msgrow(['3 1 1', '2 3 1', '1 1 2'], 150, 35), sources(3),
       (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 3)],
      inlets=['multichannel signal; a list sets new channel numbers (an empty list is '
              'ignored; a new length rebuilds the DSP graph)'],
      outlets=['one channel per list entry'],
      args=['channel numbers from 1 (default: one entry 0, silence); a number beyond the '
            'channel count takes the last channel'],
      notes=['Entries may repeat and come in any order. ' + LEVELS])

plumb('sum~', 'mixes all channels of a multichannel signal down to one', 'sum~',
      [msgrow([('sum 0', 0), ('sum 1', 0)], 150, 35), sources(3),
       (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 3)],
      inlets=['multichannel signal'],
      outlets=['the sum of all channels (with sum off: the input unchanged)'],
      args=['sum flag (default 1; nonzero: on)'],
      messages=['sum <float> - nonzero: mix down to one channel; 0: pass every channel '
                'through; ' + REBUILD],
      notes=['With sum on the first number shows 1 + 2 + 3 = 6 and the others 0 (one '
             'channel); with sum 0 they show 1, 2 and 3. ' + LEVELS])

plumb('select~', 'passes one of several inputs', 'select~ 2 1',
      [msgrow(['0', '1', '2'], 150, 35), sources(3),
       (['t obj 230 30 sig~ 7', 'o obj 20 80 {box}'], ['sn.0>o.0', 't.0>o.1']),
       show('o', 115, 3)],
      inlets=['input 1 (signal only, any channel count); a float selects the input, from '
              '1 (0 silences the outlet); ' + REBUILD,
              'input 2 (signal only)'],
      outlets=['the selected input, with its channel count'],
      args=['number of inputs (truncated; default 2; 0 or less becomes 1)',
            'selected input from 1 (truncated; default 0, silence)'],
      notes=['A selection above the number of inputs takes the last input. Switching is '
             'immediate, without a crossfade. Input 1 carries 1, 2, 3 and input 2 one '
             'channel of 7. ' + LEVELS])

obj(name='add~', family='multichannel', desc='running sum of a signal, with a reset input',
    box='add~ 0',
    example='\n'.join(['m0 msg 20 0 1', 'm1 msg 50 0 0.5', 'm2 msg 100 0 bang',
                       'm3 msg 150 0 set 1000', 'r0 msg 240 0 1', 'r1 msg 270 0 0',
                       'rs obj 240 30 sig~', 'o obj 20 70 {box}', 'l obj 120 110 loadbang',
                       'mt obj 120 140 metro 100', 'sn obj 20 175 snapshot~',
                       'n atom 20 210 10 running sum',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 r0.0>rs.0 r1.0>rs.0 rs.0>o.1 '
                       'o.0>sn.0 l.0>mt.0 mt.0>sn.0 sn.0>n.0']),
    dsp=True,
    inlets=['signal to add up (a float sets a constant input); bang: the running sum '
            'restarts from the start value', 'reset signal: where it is exactly 1 the '
            'output is start value + input and the sum goes on from there'],
    outlets=['the running sum, one step per sample'],
    args=['start value (default 0)'],
    messages=['set <float> - a new start value (used at the next reset)',
              'bang - the running sum becomes the start value'],
    notes=['With 1 at the left the sum grows by the sample rate every second. Holding '
           'the reset at 1 keeps the output at start value + input. Single-channel '
           'object; switch DSP on to see the sum.'])

plumb('group~', 'folds the channels of a multichannel signal onto fewer channels', 'group~ 2 1',
      [msgrow(['n 2', 'n 3', 'gain 0', 'gain 1'], 150, 35), sources(5),
       (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 3)],
      inlets=['multichannel signal'],
      outlets=['N channels: input channel j (from 0) is added to output channel j modulo N'],
      args=['number of groups N (held between 1 and 4096; default 1)',
            'normalise flag (nonzero: scale by one over the most inputs that share an '
            'output; default off)'],
      messages=['n <float> - number of groups (held between 1 and 4096); a new N '
                'rebuilds the DSP graph', 'gain <float> - the normalise flag'],
      notes=['Five channels in two groups, normalised: (1 + 3 + 5) / 3 = 3 and (2 + 4) / 3 = '
             '2. ' + LEVELS])

plumb('lace~', 'interleaves the channels of several inputs', 'lace~ 2',
      [sources(2), (['t obj 180 0 sig~ 3', 'o obj 20 80 {box}'], ['sn.0>o.0', 't.0>o.1']),
       show('o', 115, 3)],
      inlets=[(2, 'the inputs (signal only, any channel count)')],
      outlets=['channel 1 of every input, then channel 2 of every input that has one, '
               'and so on (with -z: every input counts as having as many channels as the '
               'widest, the missing ones silent)'],
      args=['number of inputs (below 2 becomes 2; default 2)'],
      flags=['-z: fill the channels an input lacks with silence (first argument)'],
      notes=['Inputs of channels 1 2 and of channel 3 give 1 3 2. ' + LEVELS],
      errors=['"[lace~]: improper args" - a first argument that is a symbol other than -z'])

plumb('delace~', 'de-interleaves the channels of a multichannel signal onto several outlets',
      'delace~ 2',
      [sources(3), (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 2),
       (['o1 obj 160 115 env~', 'o1d obj 160 145 dbtorms', 'o1n atom 160 175 5'],
        ['o.1>o1.0', 'o1.0>o1d.0', 'o1d.0>o1n.0'])],
      inlets=['multichannel signal'],
      outlets=[(2, 'outlet i (from 0) takes the input channels i, i + f, i + 2f ... where f '
                   'is the stride, ceil(channels / ceil(channels / outlets))')],
      args=['number of outlets (below 2 becomes 2; default 2)'],
      flags=['-z: every outlet gets as many channels as the widest, the missing ones '
             'silent (first argument)'],
      notes=['Channels 1 2 3 onto two outlets: 1 and 3 to the left, 2 to the right. With '
             'channels a multiple of the outlets it undoes lace~. ' + LEVELS],
      errors=['"[delace~]: improper args" - a first argument that is a symbol other than '
              '-z'])

plumb('slice~', 'cuts a multichannel signal into two parts at a channel', 'slice~ 1',
      [msgrow(['1', '2', '-1', '0'], 150, 35), sources(3),
       (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 1),
       (['o1u obj 160 115 snake~ out 2', 'o1e0 obj 160 150 env~', 'o1d0 obj 160 180 dbtorms',
         'o1n0 atom 160 210 5', 'o1e1 obj 230 150 env~', 'o1d1 obj 230 180 dbtorms',
         'o1n1 atom 230 210 5'],
        ['o.1>o1u.0', 'o1u.0>o1e0.0', 'o1e0.0>o1d0.0', 'o1d0.0>o1n0.0', 'o1u.1>o1e1.0',
         'o1e1.0>o1d1.0', 'o1d1.0>o1n1.0'])],
      inlets=['multichannel signal; a float sets the split point (truncated); ' + REBUILD],
      outlets=['the first channels, up to the split point (a silent channel when none)',
               'the remaining channels (a silent channel when none)'],
      args=['split point (truncated; default 0): from 1 up, the number of channels on the '
            'left; 0 or below, counted from the end (-1 moves the last channel right)'],
      notes=['Here channel 1 goes left and channels 2 and 3 right. ' + LEVELS])

plumb('repeat~', 'repeats the channels of a multichannel signal', 'repeat~ 2',
      [msgrow(['1', '2'], 150, 35), sources(2),
       (['o obj 20 80 {box}'], ['sn.0>o.0']), show('o', 115, 4)],
      inlets=['multichannel signal; a float sets the repeat count (truncated; below 1 '
              'becomes 1); ' + REBUILD],
      outlets=['the whole input repeated: channels 1 2 1 2 ...'],
      args=['repeat count (truncated; below 1 becomes 1)'],
      notes=['Two channels repeated twice give 1 2 1 2. ' + LEVELS])
ranges({
    'pan2~': {'a1': (-1, 1)}, 'pan4~': {'a1': (-1, 1), 'a2': (-1, 1)},
    'pan.stereo~': {'a2': (-1, 1)}, 'pan.mc~': {'a1': (0, 1), 'a3': (0.1, 8)},
    'spread~': {'a': (0.1, 8)}, 'spread.mc~': {'a': (0.1, 8)}, 'width~': {'a2': (0, 2)}})
