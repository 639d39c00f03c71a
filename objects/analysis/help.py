"""Help texts of the analysis family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, clicks, ranges  # noqa: F401


WINDOW = ['window length in samples (default 1024; below 1 means 1024)',
          'period in samples between reports (default half the window; kept above a '
          '32nd of the window, rounded up to whole blocks when DSP starts)']
WINDOW_MSG = ('set <window> <period> - new window and period (same rules; each at least '
              'one block); the measurement starts over')

obj(name='rms~', family='analysis', desc='windowed RMS level of a signal, as a float in dB or linear',
    box='rms~ 1024 512',
    example='\n'.join(['m0 msg 100 0 lin 1', 'm1 msg 170 0 lin 0', 'a atom 20 0 5 =440 Hz',
                       's obj 20 40 osc~ 440', 'k obj 20 75 *~ 1', 'ka atom 100 40 5 =1 gain',
                       'o obj 20 110 {box}', 'n atom 20 145 8',
                       't text 110 145 f=24 a full-scale sine reads about -3 dB',
                       '> a.0>s.0 ka.0>k.1 s.0>k.0 k.0>o.0 m0.0>o.0 m1.0>o.0 o.0>n.0']),
    dsp=True,
    inlets=['signal to measure (signal only)'],
    outlets=['the level once per period: in dB (0 dB for a mean square of 1, -999 for '
             'silence) or, after "lin", the linear RMS'],
    args=WINDOW, flags=['-lin: linear output (before the numbers)'],
    messages=[WINDOW_MSG, 'lin <float> - nonzero: linear output, 0 or none: dB'],
    notes=['The window is a raised cosine over the last window samples; the report '
           'goes out on the control side after the block it falls in. Single-channel '
           'object.'],
    errors=['"[rms~]: improper args" - a symbol other than -lin, or one after a number',
            '"[rms]: couldn\'t allocate buffer" (creation), "rms: couldn\'t allocate '
            'buffer" (set), "[rms~]: out of memory" (DSP start)'])

obj(name='vu~', family='analysis', desc='RMS and peak level of a signal in dB, once per period',
    box='vu~ 1024 512',
    example='\n'.join(['a atom 20 0 5 =440 Hz', 's obj 20 35 osc~ 440', 'k obj 20 70 *~ 1',
                       'ka atom 100 35 5 =1 gain', 'o obj 20 105 {box}', 'n atom 20 145 8',
                       'p atom 100 145 8', 't1 text 20 170 f=10 RMS dB', 't2 text 100 170 f=10 peak dB',
                       '> a.0>s.0 ka.0>k.1 s.0>k.0 k.0>o.0 o.0>n.0 o.1>p.0']),
    dsp=True,
    inlets=['signal to measure (signal only)'],
    outlets=['RMS level in dB (-999 for silence)',
             'peak level in dB of the block in which the report falls (sent first)'],
    args=WINDOW,
    messages=[WINDOW_MSG],
    notes=['Single-channel object.'],
    errors=['"[vu~]: couldn\'t allocate buffer" (creation and set), "vu~: out of memory" '
            '(DSP start)'])

RING = ['signal (signal only)', 'window length in samples (signal or float), held '
        'between 1 and the capacity; any change starts the average over from empty']

obj(name='mov.rms~', family='analysis',
    desc='moving RMS over the last L samples, as a signal in dB or linear',
    box='mov.rms~ 4800',
    example='\n'.join(['m0 msg 20 0 lin 1', 'm1 msg 90 0 lin 0', 'm2 msg 160 0 clear',
                       's obj 20 35 osc~ 440', 'a atom 130 35 6', 'o obj 20 70 {box}',
                       'e obj 20 105 snapshot~', 'kt msg 190 70 1', 'ks msg 220 70 0',
                       'k obj 190 105 metro 100', 'n atom 20 140 8',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 s.0>o.0 a.0>o.1 o.0>e.0 kt.0>k.0 ks.0>k.0 '
                       'k.0>e.0 e.0>n.0']),
    dsp=True, inlets=RING,
    outlets=['the RMS of the last L samples, in dB (-999 for silence) or linear'],
    args=['window L in samples (default 1; below 1 becomes 1), also the capacity'],
    flags=['-size <float>: capacity of the ring in samples (default 1024)',
           '-lin: linear output', 'flags come before the number'],
    messages=['clear - empties the ring', 'size <float> - new capacity (1 to 192000000); '
              'empties the ring', 'lin <float> - nonzero: linear, 0: dB'],
    notes=['While the ring fills, the sum is still divided by L. Single-channel object.'],
    errors=['"[mov.rms~]: improper args"',
            '"[mov.rms~]: couldn\'t allocate N samples, keeping M"'])

obj(name='mov.avg~', family='analysis',
    desc='moving average over the last L samples, L given by a signal',
    box='mov.avg~ 32',
    example=chain('mov.avg~ 32', n_in=2, atoms=(1,), msgs=('clear',)),
    dsp=True, inlets=RING,
    outlets=['the mean of the last L samples (L = 1 passes the input)'],
    args=['window L in samples (default 1; below 1 becomes 1), also the capacity'],
    flags=['-size <float>: capacity of the ring in samples (default 100; before the '
           'number)'],
    messages=['clear - empties the ring', 'size <float> - new capacity (1 to 192000000); '
              'empties the ring'],
    notes=['A moving average is a gentle low-pass: longer windows sound darker. '
           'Single-channel object.'],
    errors=['"[mov.avg~]: improper args"',
            '"[mov.avg~]: couldn\'t allocate N samples, keeping M"'])

obj(name='median~', family='analysis',
    desc='median of consecutive segments of each block, held over each segment',
    box='median~ 8',
    example=chain('median~ 8', n_in=2, atoms=(1,)),
    dsp=True,
    inlets=['signal (signal only)', 'segment length in samples (float; held between 1 and '
            'the block size)'],
    outlets=['stepped signal: the median of each segment over the whole segment'],
    args=['segment length (default 1; below 1 becomes 1; 1 passes the input)'],
    notes=['Segments start at each block\'s first sample; the last one of a block may be '
           'shorter. Single-channel object.'])

clicks({'mov.rms~': ['1']})
ranges({
    'rms~': {'a': (0, 20000), 'ka': (0, 1)}, 'vu~': {'a': (0, 20000), 'ka': (0, 1)},
    'mov.rms~': {'a': (1, 48000)}, 'mov.avg~': {'a1': (1, 1024)}, 'median~': {'a1': (1, 64)},
    'sig2float~': {'a1': (0, 5000)}})
