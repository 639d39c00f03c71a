"""Help texts of the state-variable, crossover, cascade and comb filters and
the frequency shifter. Read by scripts/make-help.py."""
from help_common import obj, chain, clicks, ranges  # noqa: F401


obj(name='svfilter~', family='filters',
    desc='state-variable filter: low-pass, high-pass, band-pass and notch at once',
    box='svfilter~ 1000 0.8',
    example='\n'.join([
        'm0 msg 430 35 clear', 'm1 msg 230 120 0.1 0 0 0', 'm2 msg 320 120 0 0.1 0 0',
        'm3 msg 410 120 0 0 0.1 0', 'm4 msg 500 120 0 0 0 0.1',
        'u obj 230 160 unpack f f f f', 's obj 20 35 noise~', 'a1 atom 110 35 6',
        'a2 atom 280 35 6', 'o obj 20 75 {box}',
        'g0 obj 20 250 *~ 0.1', 'g1 obj 80 250 *~ 0', 'g2 obj 140 250 *~ 0',
        'g3 obj 200 250 *~ 0', 'd obj 20 290 dac~',
        't text 230 90 f=40 pick low / high / band / notch:',
        '> m0.0>o.0 s.0>o.0 a1.0>o.1 a2.0>o.2 o.0>g0.0 o.1>g1.0 o.2>g2.0 o.3>g3.0 '
        'm1.0>u.0 m2.0>u.0 m3.0>u.0 m4.0>u.0 '
        'u.0>g0.1 u.1>g1.1 u.2>g2.1 u.3>g3.1 g0.0>d.0 g1.0>d.0 g2.0>d.0 g3.0>d.0 '
        'g0.0>d.1 g1.0>d.1 g2.0>d.1 g3.0>d.1']),
    dsp=True,
    inlets=['signal to filter (signal only)',
            'frequency in Hz (signal or float); read once per block, from its first '
            'sample; above a quarter of the sample rate it saturates',
            'resonance (signal or float), read once per block: 1 has no damping, 0 the '
            'most (1.44); values beyond are held there'],
    outlets=['low-pass', 'high-pass', 'band-pass', 'notch (high-pass + low-pass)'],
    args=['frequency in Hz (default 0)', 'resonance (default 0.01); arguments are read '
          'only when the first one is a number, anything else is ignored'],
    messages=['clear - sets both filter states to 0'],
    notes=['The band state passes a gentle cubic limit every sample, so high resonance '
           'sings instead of blowing up. The states start from 0 at every DSP start. '
           'Single-channel object.'])

obj(name='crossover~', family='filters',
    desc='third-order Butterworth band splitter: low and high outputs that add up flat',
    box='crossover~ 800',
    example=chain('crossover~ 800', n_in=2, n_out=2, atoms=(1,), msgs=('clear',)),
    dsp=True,
    inlets=['signal to split (signal only)',
            'crossover frequency in Hz (signal or float); below 1 Hz the last valid '
            'frequency stays, above the Nyquist frequency it is held there'],
    outlets=['low band (third-order low-pass, -3 dB at the crossover)',
             'high band (the complementary high-pass, -3 dB at the crossover)'],
    args=['crossover frequency in Hz (default 0, which means 1000 until a valid one '
          'arrives)'],
    messages=['clear - sets the input and low-band memories to 0 (the high band keeps '
              'its own)'],
    notes=['Low + high has a flat magnitude at every frequency, so the bands can be '
           'processed apart and summed again. Single-channel object.'])

obj(name='biquads~', family='filters',
    desc='cascade of up to 50 second-order sections set by one coefficient list',
    box='biquads~',
    example='\n'.join([
        'm0 msg 20 0 1.6 -0.81 0.1 0 -0.1',
        'm1 msg 20 30 1.6 -0.81 0.1 0 -0.1 1.2 -0.64 0.2 0 -0.2',
        'm2 msg 250 0 clear', 'm3 msg 250 30 bypass 1', 'm4 msg 250 60 bypass 0',
        's obj 20 60 noise~', 'o obj 20 100 {box}', 'g0 obj 20 140 *~ 0.1',
        'd obj 20 175 dac~',
        '> m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 m4.0>o.0 s.0>o.0 o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['signal to filter (signal only); also takes the coefficient list and the '
            'messages'],
    outlets=['the output of the last section'],
    args=[],
    messages=['list - five numbers per section, fb1 fb2 ff1 ff2 ff3 (y = ff1 x + ff2 x1 '
              '+ ff3 x2 + fb1 y1 + fb2 y2); 255 numbers or more give 50 sections, fewer '
              'than five none (the input passes); a non-number reads as 0; the memories '
              'are kept',
              'clear - sets the memories of the active sections to 0',
              'bypass <float> - nonzero passes the input unchanged; 0 (or none) filters'],
    notes=['The sections run in order, each feeding the next, in double precision. '
           'Stability is up to you: no coefficient is checked. Single-channel object.'])

obj(name='resonator2~', family='filters',
    desc='complex one-pole resonator: rings at a frequency for a decay time',
    box='resonator2~ 440 300',
    example='\n'.join([
        'm0 msg 20 0 0.05, 0 0 1', 'm1 msg 130 0 clear', 'v obj 20 35 vline~',
        'a0 atom 180 35 6', 'a2 atom 240 35 6', 'o obj 180 75 {box}',
        'g0 obj 180 115 *~ 0.1', 'd obj 180 150 dac~',
        't text 20 75 f=20 click for a 1 ms pulse',
        '> m0.0>v.0 m1.0>o.0 v.0>o.1 a0.0>o.0 a2.0>o.2 o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['frequency in Hz (signal or float)',
            'excitation (signal; 0 while nothing is connected)',
            'decay time in ms (signal or float): the ringing falls by 60 dB in that '
            'time; 0 passes the excitation; a negative time grows without bound'],
    outlets=['real part', 'imaginary part (90 degrees behind)'],
    args=['frequency in Hz (default 1)', 'decay time in ms (default 0); non-numbers '
          'read as 0'],
    messages=['clear - sets the state to 0'],
    notes=['The state turns by the frequency and shrinks every sample; excite it with '
           'short pulses, since a steady input at the frequency builds up a lot. '
           'Single-channel object.'])

obj(name='comb.filt~', family='filters',
    desc='comb filter tuned by frequency, its decay given in ms or as a gain',
    box='comb.filt~ 200 200',
    example=chain('comb.filt~ 200 200', n_in=3, atoms=(1, 2), msgs=('clear',)),
    dsp=True,
    inlets=['signal (signal only)',
            'frequency in Hz (signal or float): the delay is 1000/f ms, at most 1000 ms '
            'and at least one sample; 0 or less passes the input',
            'decay time in ms for the loop to lose 60 dB (negative: negative gain), or '
            'the gain itself in gain mode (signal or float)'],
    outlets=['y = x + k x[delayed] + k y[delayed]'],
    args=['frequency in Hz (default 0; negative becomes 0)', 'decay time or gain '
          '(default 0)', 'gain mode (nonzero sets it)'],
    flags=['-gain: gain mode (before the numbers)'],
    messages=['clear - zeroes both delay lines', 'gain <float> - nonzero: gain mode, 0 '
              '(or none): decay mode'],
    notes=['The feed-forward and feedback gains are equal. The lines hold one second; '
           'a change of sample rate clears them. Gains of magnitude 1 or more ring or '
           'grow without bound. Single-channel object.',
           'The example runs in decay mode, where every decay time gives a gain below 1; '
           'in gain mode ("gain 1") the decay box would be the gain itself.'],
    errors=['"[comb.filt~]: improper args" - a symbol other than -gain, or one after a '
            'number; the box is not created'])

obj(name='comb.rev~', family='filters',
    desc='comb with a delay in ms and separate direct, feed-forward and feedback gains',
    box='comb.rev~ 50 0.5 0.5 0.6',
    example=chain('comb.rev~ 50 0.5 0.5 0.6', n_in=5, atoms=(1, 2, 3, 4),
                  msgs=('clear', 'size 500')),
    dsp=True,
    inlets=['signal (signal only)', 'delay time in ms (signal or float), held between 0 '
            'and the maximum (at least one sample)', 'direct gain a', 'feed-forward gain b',
            'feedback gain fb (all signal or float)'],
    outlets=['y = a x + b x[delayed] + fb y[delayed]'],
    args=['maximum and initial delay in ms (default 10; 0 or less gives a maximum of '
          '10 and a delay of 0)', 'a (default 0)', 'b (default 0)', 'fb (default 0); '
          'non-numbers are skipped'],
    messages=['clear - zeroes both delay lines',
              'size <float> - new maximum delay in ms (at least 0, at most about 175 s at '
              '48 kHz); the lines are re-sized and cleared'],
    notes=['With no arguments all gains are 0 and the output is silent. comb.rev~ 5 0 1 '
           '0 is a pure 5 ms delay. A feedback gain of magnitude 1 or more grows without '
           'bound. Single-channel object.'])

obj(name='freq.shift~', family='filters',
    desc='single-sideband frequency shifter: every partial moved up (left) and down '
         '(right) by the same number of Hz',
    box='freq.shift~ 100',
    example=chain('freq.shift~ 100', n_in=2, n_out=2, atoms=(1,), msgs=('clear',),
                  src='osc~ 440'),
    dsp=True,
    inlets=['signal to shift (signal only)', 'shift in Hz (signal or float); negative '
            'swaps the directions'],
    outlets=['the input shifted up by the shift frequency',
             'the input shifted down by the shift frequency'],
    args=['shift in Hz (default 0)'],
    messages=['clear - zeroes the all-pass memories (the oscillator phase stays)'],
    notes=['Unlike a pitch shift, a frequency shift breaks harmonic ratios: 440 Hz and '
           '880 Hz moved by 100 Hz become 540 and 980 Hz. A shift of the sample rate or '
           'more is no shift. Single-channel object.'])

clicks({'resonator2~': ['0.05, 0 0 1']})
ranges({
    'resonator2~': {'a0': (20, 20000), 'a2': (0, 5000)},
    'comb.filt~': {'a1': (1, 5000), 'a2': (-5000, 5000)},
    'comb.rev~': {'a1': (0, 500), 'a2': (-1, 1), 'a3': (-1, 1), 'a4': (-0.99, 0.99)},
    'freq.shift~': {'a1': (-5000, 5000)}})
