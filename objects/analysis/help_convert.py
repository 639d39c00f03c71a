"""Help texts of the signal-to-control converters, detectors and host
environment reporters. Read by scripts/make-help.py."""
from help_common import obj, chain, control, clicks, ranges  # noqa: F401


obj(name='sig2float~', family='analysis', aliases=['s2f~'],
    desc='a signal\'s value at a chosen sample, as a float (a list for several '
         'channels) once per interval',
    box='sig2float~ 100',
    example='\n'.join([
        'm0 msg 300 35 start', 'm1 msg 355 35 stop', 'm2 msg 405 35 bang',
        'm3 msg 450 35 set 500', 'm4 msg 530 35 offset 32', 's obj 20 0 osc~ 0.5',
        'a1 atom 120 0 6',
        'o obj 20 75 {box}', 'n atom 20 110 8',
        'o2 obj 180 75 s2f~ 500', 'n2 atom 180 110 8',
        't text 180 140 f=22 s2f~ is the same object under a short name',
        '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 m4.0>o.0 s.0>o.0 s.0>o2.0 a1.0>o.1 o.0>n.0 '
        'o2.0>n2.0']),
    dsp=True,
    inlets=['signal (multichannel); a float: nonzero starts, 0 stops',
            'interval in ms (float); restarts the countdown, so the next report comes '
            'at the next block'],
    outlets=['the value: a float for one channel, a list of one float per channel '
             'otherwise'],
    args=['interval in ms (default 0: every block; negative becomes 0)',
          'sample offset within the block (default 0; held at the block size minus 1)'],
    flags=['-off: start stopped (before the numbers)'],
    messages=['bang - the next report comes at the next block',
              'start / stop - start or stop reporting',
              'set <float> - new interval, a running countdown goes on',
              'offset <float> - new sample offset, a running countdown goes on'],
    multichannel=['A multichannel input gives a list with one value per channel.'],
    notes=['Reports go out on the control side after the block they were taken in, '
           'every floor((interval x sample rate / 1000 + offset) / block size) blocks. '
           's2f~ is the same class under a shorter name.'],
    errors=['"[sig2float~]: improper args" ("[s2f~]: improper args") - a symbol other '
            'than -off, or a flag after a number; the box is not created'])

obj(name='match~', family='analysis',
    desc='an impulse whenever the signal changes to one of the listed values',
    box='match~ 1 2',
    example='\n'.join([
        'm0 msg 20 0 0', 'm1 msg 50 0 1', 'm2 msg 80 0 2', 'm3 msg 110 0 5',
        'm4 msg 160 0 list 2 5', 's obj 20 35 sig~', 'o obj 20 75 {box}',
        't0 obj 20 115 threshold~ 0.5 0 0.5 0', 't1 obj 230 115 threshold~ 0.5 0 0.5 0',
        't2 obj 440 115 threshold~ 0.5 0 0.5 0',
        'p0 obj 20 150 bng 18 250 50 0 empty empty value-1 22 9 0 10 #fcfcfc #000000 #000000',
        'p1 obj 230 150 bng 18 250 50 0 empty empty value-2 22 9 0 10 #fcfcfc #000000 #000000',
        'p2 obj 440 150 bng 18 250 50 0 empty empty other 22 9 0 10 #fcfcfc #000000 #000000',
        '> m0.0>s.0 m1.0>s.0 m2.0>s.0 m3.0>s.0 m4.0>o.0 s.0>o.0 o.0>t0.0 o.1>t1.0 o.2>t2.0 '
        't0.0>p0.0 t1.0>p1.0 t2.0>p2.0']),
    dsp=True,
    inlets=['signal (signal only); a list replaces the values in order (values not given '
            'become 0, extra elements are ignored)'],
    outlets=['an impulse (1 for one sample) when the signal changes to value 1',
             'the same for value 2 (one outlet per value)',
             'an impulse when it changes to any other value'],
    args=['the values, one outlet each (default one value, 0; at most 4096)'],
    notes=['Only changes count: a signal resting on a value fires once. The very first '
           'sample after creation counts as a change. Several equal values all fire. '
           'Single-channel object.'])

obj(name='detect~', family='analysis',
    desc='the time between rising edges of a signal, in samples, ms, Hz or BPM',
    box='detect~ hz',
    example='\n'.join([
        'a atom 20 0 6 =5 Hz', 's obj 20 35 osc~ 5', 'o obj 20 75 {box}', 'e obj 20 110 snapshot~',
        'k obj 120 75 metro 100', 'kt msg 120 40 1', 'n atom 20 145 8',
        '> a.0>s.0 s.0>o.0 o.0>e.0 kt.0>k.0 k.0>e.0 e.0>n.0']),
    dsp=True,
    inlets=['signal (signal only); a rising edge is a step from 0 or below to above 0'],
    outlets=['the last measured period in the unit, held between edges'],
    args=['unit: samps (default), ms, hz or bpm'],
    notes=['Until a period is known (before the first edge) the output is 0 in every '
           'unit; hz and bpm no longer send infinity there. The first edge measures the '
           'samples since creation, so the value is right from the second edge on. '
           'Single-channel object.'],
    errors=['"[detect~]: improper args" - another symbol, a number or more than one '
            'argument; the box is not created'])

obj(name='zerocross~', family='analysis',
    desc='impulses at upward, downward and all zero crossings',
    box='zerocross~',
    example=chain('zerocross~', n_in=1, n_out=3, src='osc~ 110'),
    dsp=True,
    inlets=['signal (signal only)'],
    outlets=['1 at each upward crossing', '1 at each downward crossing',
             '1 at every crossing'],
    args=[],
    notes=['A step from 0 up counts as upward, from 0 down as downward; a step onto 0 '
           'counts as nothing. The very first sample gives no crossing. '
           'Single-channel object.'])

obj(name='schmitt~', family='analysis',
    desc='Schmitt trigger: 1 from the high threshold up, 0 from the low one down',
    box='schmitt~ -0.5 0.5',
    example=chain('schmitt~ -0.5 0.5', n_in=3, atoms=(1, 2), src='osc~ 220'),
    dsp=True,
    inlets=['signal (signal only)', 'low threshold (signal or float)',
            'high threshold (signal or float)'],
    outlets=['0 when the input is at or below the low threshold, 1 when it is above it '
             'and at or above the high one, the previous value in between'],
    args=['low threshold (default 0)', 'high threshold (default 0)'],
    notes=['The state starts at 0 and persists across blocks. Single-channel object.'],
    errors=['"schmitt~: improper args" - a non-number argument; the box is not created'])

def reporter(box, msgs, extra=''):
    """Messages in a row, the object, a number box for what it reports."""
    lines, conns, x = [], [], 20
    for i, m in enumerate(msgs):
        lines.append('m%d msg %d 0 %s' % (i, x, m))
        conns.append('m%d.0>o.0' % i)
        x += len(m) * 7 + 28
    lines += ['o obj 20 60 {box}', 'n atom 20 100 10']
    if extra:
        lines.append(extra)
    return '\n'.join(lines) + '\n> ' + ' '.join(conns + ['o.0>n.0'])


SR_MSGS = ['bang - report now', 'hz / khz / ms / sec - choose the unit and report',
           'a click on the box (run mode) reports too']

for name, what, half in (('sr~', 'the sample rate', ''), ('nyquist~', 'the Nyquist frequency '
                                                           '(half the sample rate)', ' half')):
    obj(name=name, family='analysis',
        desc='%s in Hz, kHz, or seconds or ms per sample' % what,
        box='%s -khz' % name,
        example=reporter('%s -khz' % name, ('bang', 'hz', 'khz', 'ms', 'sec')),
        dsp=True,
        inlets=['signal inlet (only so that DSP reaches the object); takes the messages'],
        outlets=['%s in the chosen unit' % what],
        args=['any number of symbols: -khz, -ms, -sec or the name of a shared value '
              '(value) that receives every output (the last name wins)'],
        flags=['-khz: thousands of samples per second', '-sec: seconds per sample',
               '-ms: milliseconds per sample'],
        messages=SR_MSGS,
        notes=['It reports by itself when DSP starts and whenever the sample rate '
               'changes (the perform routine sets a clock that compares): no message is '
               'needed. No signal goes out. The value is%s the host\'s sample rate.' % half],
        errors=['"[%s]: improper args" - a number among the arguments; the box is not '
                'created' % name])

obj(name='blocksize~', family='analysis',
    desc='the block size of the patch it sits in, in samples, ms or Hz',
    box='blocksize~',
    example=reporter('blocksize~', ('bang', 'samps', 'ms', 'hz')),
    dsp=True,
    inlets=['signal inlet (only so that DSP reaches the object); takes the messages'],
    outlets=['block size: samples, or its duration in ms, or blocks per second (Hz)'],
    args=['optional -ms or -hz (the unit)'],
    messages=['bang - repeat the last report (nothing before DSP has run)',
              'samps / ms / hz - change the unit and report (nothing if it is already the '
              'unit)'],
    notes=['It reports by itself when DSP runs and whenever the block size changes (and, '
           'in ms and hz, the sample rate). Put it in a subpatch with block~ to see that '
           'subpatch\'s block size.'],
    errors=['"[blocksize~]: improper args" - a first argument other than -ms or -hz; '
            'the box is not created'])

obj(name='nchs~', family='analysis',
    desc='the channel count of the signal connected to it',
    box='nchs~',
    example='\n'.join([
        's1 obj 20 0 osc~ 100', 's2 obj 100 0 osc~ 200', 's3 obj 180 0 osc~ 300',
        'k obj 20 40 snake~ in 3', 'm0 msg 130 80 bang', 'o obj 20 110 {box}',
        'p atom 20 145 5', 't text 70 145 f=20 channels',
        '> m0.0>o.0 s1.0>k.0 s2.0>k.1 s3.0>k.2 k.0>o.0 o.0>p.0']),
    dsp=True,
    inlets=['signal (multichannel); bang reports'],
    outlets=['the channel count seen when DSP was last built'],
    args=[],
    messages=['bang - report the channel count'],
    notes=['It also reports each time DSP starts. No signal goes out.'])

clicks({'match~': ['1']})
ranges({'detect~': {'a': (0, 100)}, 'schmitt~': {'a1': (-1, 1), 'a2': (-1, 1)}})
