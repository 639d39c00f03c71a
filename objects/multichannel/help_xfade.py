"""Help texts of the crossfading selectors and gates. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, ranges, arg_note  # noqa: F401

LAWS = ['Equal power (the default): A gets cos and B sin of (mix + 1) / 8 of a turn, '
        'so mix 0 gives both at the sine of 45 degrees. Linear: A x (1 - q) + B x q '
        'with q = (mix + 1) / 2. The mix is held to -1..1.']

TIMED = ('Each candidate fades on a quarter sine and moves toward its own target: a new '
         'choice during a fade turns the fades back from where they are, and several '
         'candidates may sound at once while they fade.')

WINDOW = ('A half-sine window of width 2 x spread slides over the candidates: candidate '
          'j (from 0) has full gain when the centre is on it, and the window reaches '
          'from centre - spread to centre + spread. Spreads below 0.1 act as 0.1. The '
          'centre is position x (N - 1) (0 to 1 over all candidates), or the position '
          'itself in index mode.')

obj(name='xfade~', family='multichannel',
    desc='crossfade between two sets of signals, equal-power or linear',
    box='xfade~ 1',
    example='\n'.join(['a obj 20 0 osc~ 220', 'b obj 110 0 noise~', 'm atom 200 0 5',
                       't text 250 0 f=14 mix -1 to 1',
                       'l0 msg 20 30 lin 0', 'l1 msg 90 30 lin 1',
                       'o obj 20 70 {box}', 'g0 obj 20 105 *~ 0.1', 'd obj 20 140 dac~',
                       '> a.0>o.0 b.0>o.1 m.0>o.2 l0.0>o.0 l1.0>o.0 o.0>g0.0 g0.0>d.0 '
                       'g0.0>d.1']),
    dsp=True,
    inlets=['set A, channel 1 (signal, or a float while nothing is connected); "lin"',
            'set B, channel 1 (with k channels: A 1..k, then B 1..k, then the mix)',
            'mix, -1 (A alone) to 1 (B alone) (signal or float)'],
    outlets=['channel 1 of the crossfade (one outlet per channel)'],
    args=['optional first symbol: -lin for the linear law (any other symbol is passed '
          'over)', 'k, channels per set (1 to 64, default 1)',
          'initial mix (default 0; only taken after k)'],
    messages=['lin <float> - nonzero linear law, 0 equal power'],
    notes=LAWS)

obj(name='xfade.mc~', family='multichannel',
    desc='crossfade between two multichannel signals, equal-power or linear',
    box='xfade.mc~',
    example='\n'.join(['a obj 20 0 osc~ 220', 'b obj 110 0 noise~', 'm atom 200 0 5',
                       't text 250 0 f=14 mix -1 to 1',
                       'l0 msg 20 30 lin 0', 'l1 msg 90 30 lin 1',
                       'o obj 20 70 {box}', 'g0 obj 20 105 *~ 0.1', 'd obj 20 140 dac~',
                       '> a.0>o.0 b.0>o.1 m.0>o.2 l0.0>o.0 l1.0>o.0 o.0>g0.0 g0.0>d.0 '
                       'g0.0>d.1']),
    dsp=True,
    inlets=['A (multichannel signal, or a float while nothing is connected); "lin"',
            'B (multichannel signal with as many channels as A)',
            'mix, -1 (A alone) to 1 (B alone) (signal or float; its first channel is '
            'used)'],
    outlets=['the crossfade, as many channels as A'],
    args=['optional first symbol: -lin for the linear law (any other is passed over)',
          'initial mix (default 0)'],
    messages=['lin <float> - nonzero linear law, 0 equal power'],
    multichannel=['Multichannel: channel d of the output mixes channel d of A and B by '
                  'the same mix sample. When B has another channel count than A the '
                  'outlet is silent and the mismatch error is posted at each DSP build.'],
    notes=LAWS,
    errors=['"[xfade.mc~]: channel sizes mismatch"'])

obj(name='xselect~', family='multichannel',
    desc='pass one of several inputs, with a timed crossfade at each change',
    box='xselect~ 3 500 1',
    example='\n'.join(['m0 msg 20 0 0', 'm1 msg 55 0 1', 'm2 msg 90 0 2', 'm3 msg 125 0 3',
                       'm4 msg 160 0 time 50', 'm5 msg 245 0 time 2000',
                       'a obj 20 35 osc~ 220', 'b obj 100 35 osc~ 330', 'c obj 180 35 noise~',
                       'o obj 20 75 {box}', 'g0 obj 20 110 *~ 0.1', 'd obj 20 145 dac~',
                       'p obj 140 110 print faded-out',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 m4.0>o.0 m5.0>o.0 a.0>o.0 '
                       'b.0>o.1 c.0>o.2 o.0>g0.0 o.1>p.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['input 1 (signal only); a float selects an input, "time"',
            'input 2 (signal); and so on for every input', 'input 3 (signal)'],
    outlets=['the selected input, fading', 'list k 0 when input k has faded out'],
    args=['N, number of inputs (1 to 4096, default 1)', 'fade time in ms (default 0)',
          'initial selection (default 0: none)',
          arg_note('a symbol keeps its place: "xselect~ 2 x 1" selects input 1 with no fade '
                   'time')],
    messages=['<float> - select input 1 to N (above N selects N); 0 or a negative number '
              'fades the current input out',
              'time <float> - fade time in ms; fades in progress keep their place'],
    notes=[TIMED, 'A fade lasts time x sample rate / 1000 + 1 samples; time 0 switches in '
           'one sample.'])

obj(name='xselect.mc~', family='multichannel',
    desc='pass one group of channels of a multichannel signal, with timed crossfades',
    box='xselect.mc~ 500 1',
    example='\n'.join(['m0 msg 20 0 0', 'm1 msg 55 0 1', 'm2 msg 90 0 2', 'm3 msg 125 0 3',
                       'n1 msg 160 0 n 1', 'n2 msg 200 0 n 2',
                       'a obj 20 35 osc~ 220', 'b obj 100 35 osc~ 330', 'c obj 180 35 osc~ 440',
                       's obj 20 70 snake~ in 3',
                       'o obj 20 105 {box}', 'g0 obj 20 140 *~ 0.1', 'd obj 20 175 dac~',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 n1.0>o.0 n2.0>o.0 a.0>s.0 '
                       'b.0>s.1 c.0>s.2 s.0>o.0 o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['multichannel signal (signal only); a float selects a group, "time", "n"'],
    outlets=['the selected group of G channels, fading'],
    args=['fade time in ms (default 0)', 'initial selection (default 0: none)'],
    flags=['-n <G>: channels per group (default 1), as the first two atoms'],
    messages=['<float> - select group g from 1 (its first channel is G x (g - 1) from 0); '
              '0 fades the current group out',
              'time <float> - fade time in ms; counters in progress are not rescaled, so '
              'a fade under way carries on against the new length',
              'n <float> - G, channels per group (at '
              'least 1); rebuilds the DSP graph'],
    multichannel=['Multichannel: the outlet has G channels. Every input channel has a '
                  'fade of its own (up to 512); the fades move once per output channel '
                  'of each sample frame, so with G = 2 a fade takes half the time. '
                  'Channels of a group past the input are silent; a group starting at '
                  'channel 512 or beyond cannot be selected (choosing it fades out).'],
    notes=[TIMED])

obj(name='xgate~', family='multichannel',
    desc='send one signal to one of several outlets, with a timed crossfade at each change',
    box='xgate~ 2 500 1',
    example='\n'.join(['m0 msg 20 0 0', 'm1 msg 55 0 1', 'm2 msg 90 0 2',
                       'm4 msg 125 0 time 50', 'm5 msg 210 0 time 2000',
                       'a obj 20 35 osc~ 330',
                       'o obj 20 75 {box}', 'g0 obj 20 115 *~ 0.1', 'g1 obj 90 115 *~ 0.1',
                       'p obj 160 115 print faded-out', 'd obj 20 150 dac~',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m4.0>o.0 m5.0>o.0 a.0>o.0 o.0>g0.0 '
                       'o.1>g1.0 o.2>p.0 g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['signal (signal only, multichannel); a float selects an outlet, "time"'],
    outlets=['outlet 1 (as many channels as the input)', 'outlet 2 (one per destination)',
             'list k 0 when outlet k has faded out'],
    args=['N, number of signal outlets (1 to 4096, default 1)', 'fade time in ms (default 0)',
          'initial selection (default 0: none)'],
    messages=['<float> - select outlet 1 to N (above N selects N); 0 or below fades out',
              'time <float> - fade time in ms; fades in progress keep their place'],
    multichannel=['Multichannel: every outlet has the input\'s channel count. The fades '
                  'move once per sample of every channel, so with H channels a fade takes '
                  '1 / H of the time.'],
    notes=[TIMED + ' With several input channels the fades step once per channel of '
           'each sample frame (as in xgate.mc~), so a fade takes the time divided by the '
           'channel count.'])

obj(name='xgate.mc~', family='multichannel',
    desc='send a multichannel signal to one of several channel groups, with timed crossfades',
    box='xgate.mc~ 2 500 1',
    example='\n'.join(['m0 msg 20 0 0', 'm1 msg 55 0 1', 'm2 msg 90 0 2',
                       'a obj 20 35 osc~ 330',
                       'o obj 20 75 {box}', 'u obj 20 110 snake~ out 2',
                       'g0 obj 20 145 *~ 0.1', 'g1 obj 110 145 *~ 0.1', 'd obj 20 180 dac~',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 a.0>o.0 o.0>u.0 u.0>g0.0 u.1>g1.0 '
                       'g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['multichannel signal of H channels (signal only); a float selects a gate, '
            '"time", "n"'],
    outlets=['N x H channels: gate j carries the input on channels (j - 1) x H + 1 to j x H'],
    args=['N, number of gates (1 to 512, default 1)', 'fade time in ms (default 0)',
          'initial selection (default 0: none)'],
    messages=['<float> - select gate 1 to N (above N selects N); 0 or below fades out',
              'time <float> - fade time in ms; fades in progress keep their place',
              'n <float> - N (1 to 512); rebuilds the DSP graph'],
    multichannel=['Multichannel: the outlet has N x H channels (at most 65536: gates '
                  'beyond that stay out). The fades move once per input channel of every '
                  'sample frame.'],
    notes=[TIMED, 'The fade times follow the sample rate at creation.'])

obj(name='xselect2~', family='multichannel',
    desc='mix several inputs by a position, a half-sine window sliding over them',
    box='xselect2~ 3 1',
    example='\n'.join(['a obj 20 0 osc~ 220', 'b obj 100 0 osc~ 330', 'c obj 180 0 osc~ 440',
                       'lf obj 260 0 phasor~ 0.2',
                       'm0 msg 20 30 circular 1', 'm1 msg 120 30 circular 0',
                       'sp atom 300 40 5', 't text 350 40 f=8 spread',
                       'o obj 20 75 xselect2~ 3 1', 'g0 obj 20 110 *~ 0.1', 'd obj 20 145 dac~',
                       '> a.0>o.0 b.0>o.1 c.0>o.2 lf.0>o.3 sp.0>o.4 m0.0>o.0 m1.0>o.0 '
                       'o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['input 1 (signal, or a float while nothing is connected); "index", "circular"',
            'input 2 (signal); and so on for every input', 'input 3 (signal)',
            'position (signal or float; 0 to 1 over the inputs)',
            'spread (signal or float)'],
    outlets=['the mix'],
    args=['N, number of inputs (2 to 4096, default 2)', 'spread (default 1)'],
    flags=['-index: the position counts inputs from 0', '-circular: the window wraps from '
           'the last input to the first (the position then runs 0 to 1 over N inputs)'],
    messages=['index <float> - nonzero on, 0 off', 'circular <float> - nonzero on, 0 off'],
    notes=[WINDOW],
    errors=['"[xselect2~]: improper args" - an unknown symbol or a flag after a number'])

obj(name='xselect2.mc~', family='multichannel',
    desc='mix the channels of a multichannel signal by a position, a sliding half-sine window',
    box='xselect2.mc~ 1',
    example='\n'.join(['a obj 20 0 osc~ 220', 'b obj 100 0 osc~ 330', 'c obj 180 0 osc~ 440',
                       's obj 20 30 snake~ in 3', 'lf obj 120 60 phasor~ 0.2',
                       'sp atom 230 60 5', 'm0 msg 260 0 circular 1',
                       'o obj 20 95 {box}', 'g0 obj 20 130 *~ 0.1', 'd obj 20 165 dac~',
                       '> a.0>s.0 b.0>s.1 c.0>s.2 s.0>o.0 lf.0>o.1 sp.0>o.2 m0.0>o.0 '
                       'o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['multichannel signal: its channels are the candidates; "index", "circular"',
            'position (one-channel signal or float)', 'spread (one-channel signal or float)'],
    outlets=['the mix (one channel)'],
    args=['spread (default 1)'],
    flags=['-index: the position counts channels from 0', '-circular: the window wraps '
           'from the last channel to the first'],
    messages=['index <float> - nonzero on, 0 off', 'circular <float> - nonzero on, 0 off'],
    multichannel=['Multichannel: N is the input\'s channel count. Position and spread '
                  'carry one channel; more silence the outlet with the error.'],
    notes=[WINDOW],
    errors=['"[xselect2.mc~]: improper args" - an unknown symbol or a flag after a number',
            '"[xselect2.mc~] secondary input channels cannot be greater than 1"'])

obj(name='xgate2~', family='multichannel',
    desc='spread one signal over several outlets by a position, a sliding half-sine window',
    box='xgate2~ 2 1',
    example='\n'.join(['a obj 20 0 osc~ 330', 'lf obj 100 0 osc~ 0.2', 'h obj 100 30 *~ 0.5',
                       'h2 obj 100 60 +~ 0.5', 'sp atom 200 60 5',
                       'o obj 20 95 {box}', 'g0 obj 20 130 *~ 0.1', 'g1 obj 90 130 *~ 0.1',
                       'd obj 20 165 dac~',
                       '> a.0>o.0 lf.0>h.0 h.0>h2.0 h2.0>o.1 sp.0>o.2 o.0>g0.0 o.1>g1.0 '
                       'g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['signal (signal, or a float while nothing is connected); "index"',
            'position (signal or float; 0 to 1 over the outlets)', 'spread (signal or float)'],
    outlets=['outlet 1', 'outlet 2 (one per destination)'],
    args=['N, number of outlets (2 to 512, default 2)', 'spread (default 1)'],
    flags=['-index: the position counts outlets from 0'],
    messages=['index <float> - nonzero on, 0 off'],
    notes=[WINDOW],
    errors=['"[xgate2~]: improper args" - an unknown symbol or a flag after a number'])

obj(name='xgate2.mc~', family='multichannel',
    desc='spread one signal over the channels of a multichannel outlet by a position',
    box='xgate2.mc~ 2 1',
    example='\n'.join(['a obj 20 0 osc~ 330', 'lf obj 100 0 osc~ 0.2', 'h obj 100 30 *~ 0.5',
                       'h2 obj 100 60 +~ 0.5', 'sp atom 200 60 5', 'n msg 250 0 n 2',
                       'o obj 20 95 {box}', 'u obj 20 130 snake~ out 2',
                       'g0 obj 20 165 *~ 0.1', 'g1 obj 110 165 *~ 0.1', 'd obj 20 200 dac~',
                       '> a.0>o.0 lf.0>h.0 h.0>h2.0 h2.0>o.1 sp.0>o.2 n.0>o.0 o.0>u.0 '
                       'u.0>g0.0 u.1>g1.0 g0.0>d.0 g1.0>d.1']),
    dsp=True,
    inlets=['signal (one channel, or a float while nothing is connected); "index", "n"',
            'position (one-channel signal or float)', 'spread (one-channel signal or float)'],
    outlets=['N channels, one per destination'],
    args=['N, number of channels (2 to 512, default 2)', 'spread (default 1)'],
    flags=['-index: the position counts channels from 0'],
    messages=['index <float> - nonzero on, 0 off',
              'n <float> - N (2 to 512; no number gives 2); rebuilds the DSP graph'],
    multichannel=['Multichannel: the outlet has N channels. Every input carries one '
                  'channel; more silence the outlet with the error.'],
    notes=[WINDOW],
    errors=['"[xgate2.mc~]: improper args" - an unknown symbol or a flag after a number',
            '"[xgate2.mc~] input channels cannot be greater than 1"'])
ranges({
    'xfade~': {'m': (-1, 1)}, 'xfade.mc~': {'m': (-1, 1)}, 'xselect2~': {'sp': (0.1, 8)},
    'xselect2.mc~': {'sp': (0.1, 8)}, 'xgate2~': {'sp': (0.1, 8)}, 'xgate2.mc~': {'sp': (0.1, 8)}})
