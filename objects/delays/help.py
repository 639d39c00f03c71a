"""Help texts of the delays family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, clicks, ranges  # noqa: F401


obj(name='ffdelay~', family='delays',
    desc='feed-forward delay line with a delay time that can move at audio rate',
    box='ffdelay~ 10',
    example='\n'.join(['s obj 20 0 osc~ 300', 'm0 msg 110 0 freeze 1', 'm1 msg 190 0 freeze 0',
                       'm2 msg 270 0 clear', 'm3 msg 325 0 size 500', 'l obj 420 0 osc~ 0.3',
                       'l1 obj 420 30 *~ 5', 'l2 obj 420 60 +~ 8', 'o obj 20 100 {box}',
                       'p obj 150 140 +~', 'g0 obj 150 175 *~ 0.1', 'd obj 150 210 dac~',
                       't text 250 175 f=24 dry + moving delay = flanger',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 s.0>o.0 s.0>p.1 l.0>l1.0 '
                       'l1.0>l2.0 l2.0>o.1 o.0>p.0 p.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['signal to delay (signal only)',
            'delay time in ms, or samples after -samps (signal or float); clipped to the '
            'line size'],
    outlets=['the delayed signal'],
    args=['delay time (default 0); also sets the line size'],
    flags=['-size <float>: line size in ms (or samples); a delay argument replaces it',
           '-samps: times in samples instead of ms', 'flags come before the number'],
    messages=['clear - zeroes the line', 'freeze <float> - nonzero: stop writing, the line '
              'repeats what it holds; 0: write again',
              'size <float> - new line size (ms or samples); clears the line'],
    notes=['Without arguments the line holds one second. Delays below one sample are '
           'read linearly, longer ones with a cubic spline. Single-channel object.'],
    errors=['"[ffdelay~]: improper args"',
            '"unable to resize buffer; using size of 192000 samples"'])

obj(name='filterdelay~', family='delays',
    desc='feedback delay with a resonant low-pass and saturation in the loop',
    box='filterdelay~ 300 0.7',
    example='\n'.join(['n obj 20 30 noise~', 'b msg 75 0 1, 0 80', 'v obj 75 30 vline~',
                       'e obj 20 65 *~', 'm0 msg 170 0 wet 0.5', 'm1 msg 245 0 cutoff 2000',
                       'm2 msg 345 0 reson 0.8', 'm3 msg 430 0 freeze 1', 'm4 msg 510 0 freeze 0',
                       'm5 msg 590 0 clear', 'a1 atom 215 95 6', 'a2 atom 360 95 6',
                       'o obj 20 130 {box}', 'g0 obj 20 170 *~ 0.2', 'd obj 20 205 dac~',
                       '> b.0>v.0 n.0>e.0 v.0>e.1 e.0>o.0 m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 '
                       'm4.0>o.0 m5.0>o.0 a1.0>o.1 a2.0>o.2 o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['signal (signal only)', 'delay time in ms (signal or float; up to 2^20 samples)',
            'feedback gain (signal or float); beyond 1 either way a DC blocker joins the '
            'loop, and the arctangent keeps it bounded'],
    outlets=['dry and delayed signal, equal-power mixed by "wet"'],
    args=['delay time in ms (default 0)', 'feedback (default 0)'],
    flags=['-cutoff <float>: low-pass cutoff in Hz (default 20000, no filtering)',
           '-reson <float>: resonance 0..1 (default 0)',
           '-wet <float>: mix 0..1 (default 0.5)',
           'flags come first, then delay and feedback; unknown flags are skipped'],
    messages=['cutoff <float> - low-pass cutoff, 20 to 20000 Hz',
              'reson <float> - resonance, 0 to 1', 'wet <float> - 0 dry only, 1 delayed only',
              'freeze <float> - nonzero: the loop holds what it has (input muted, '
              'feedback at 1 or -1)', 'clear - zeroes the line and the filters'],
    notes=['Single-channel object. The message "1, 0 80" makes a short noise burst.'])

obj(name='del.in~', family='delays',
    desc='writer of a named delay line, read by any number of del.out~',
    box='del.in~ $0-echo 1000',
    example='\n'.join(['m0 msg 20 0 freeze 1', 'm1 msg 100 0 freeze 0', 'm2 msg 180 0 clear',
                       'm3 msg 235 0 size 2000',
                       'b msg 20 30 1, 0 60', 'v obj 20 60 vline~', 's obj 110 60 osc~ 600',
                       'e obj 20 95 *~', 'o obj 110 130 {box}', 'r obj 110 165 del.out~ $0-echo 250',
                       'r2 obj 290 165 del.out~ $0-echo 500', 'p obj 20 200 +~',
                       'g0 obj 20 235 *~ 0.1', 'd obj 20 270 dac~',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 b.0>v.0 v.0>e.0 s.0>e.1 e.0>o.0 '
                       'e.0>p.0 r.0>p.1 r2.0>p.1 p.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['signal to write (a float sets a constant)'],
    outlets=['connect it to a del.out~ to make the writer run first, for delays under '
             'one block'],
    args=['line name (default: one name per patch, so unnamed writers and readers of '
          'one patch meet)', 'line size in ms, or samples after -samps (default 1000)'],
    flags=['-samps: the size in samples (first argument)'],
    messages=['clear - zeroes the line', 'freeze <float> - nonzero: stop writing, the line '
              'keeps what it holds', 'size <float> - new size; clears the line'],
    notes=['The line grows by the largest block size of writer and readers. Name lines '
           'with $0 to keep them inside one patch.'],
    see_also=['del.out~ $0-echo', 'ffdelay~', 'filterdelay~'],
    errors=['"[del.in~]: improper args"'])

obj(name='del.out~', family='delays',
    desc='reader of a named delay line, with cubic interpolation',
    box='del.out~ $0-line 300',
    example='\n'.join(['b msg 20 0 1, 0 60', 'v obj 20 30 vline~', 's obj 110 30 osc~ 800',
                       'e obj 20 65 *~', 'w obj 80 100 del.in~ $0-line 2000', 'a atom 260 100 6',
                       'o obj 260 135 {box}', 'p obj 20 170 +~', 'g0 obj 20 205 *~ 0.1',
                       'd obj 20 240 dac~',
                       '> b.0>v.0 v.0>e.0 s.0>e.1 e.0>w.0 e.0>p.0 a.0>o.0 o.0>p.1 p.0>g0.0 '
                       'g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['delay time in ms, or samples after -samps (signal or float)'],
    outlets=['the delayed signal'],
    args=['line name (default: the patch\'s own line)',
          'delay time (default 0)'],
    flags=['-samps: the delay in samples (first argument)'],
    notes=['The writer is looked up at every DSP build. A reader that runs before its '
           'writer delays by at least one block; connect the writer\'s outlet to the '
           'reader to avoid that. The delay is held between that minimum and the line '
           'size.'],
    errors=['"[del~ out]: NAME: no such delay line" - no del.in~ of that name',
            '"NAME: read blocksize larger than write buffer"',
            '"[del.out~]: improper args"'])

clicks({'del.in~': ['1, 0 60'], 'del.out~': ['1, 0 60'], 'filterdelay~': ['1, 0 80']})
ranges({
    'filterdelay~': {'a1': (0, 2000), 'a2': (-0.99, 0.99)}, 'del.out~': {'a': (0, 2000)}})
