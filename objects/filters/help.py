"""Help texts of the filters family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, ranges  # noqa: F401


BAND_INLETS = [
    'signal to filter (signal only)',
    'centre frequency in Hz (signal, or a float while nothing is connected); '
    'held between 0.000001 and the Nyquist frequency minus 0.000001',
]


def band(name, desc, what, default_r, t60=False, example=None, extra_notes=()):
    res = ('resonance (signal or float): Q, or the bandwidth in octaves after "-bw"'
           + (', or the time in ms to decay by 60 dB after "-t60"' if t60 else ''))
    flags = ['-bw: the resonance inlet and argument are a bandwidth in octaves']
    if t60:
        flags.append('-t60: the resonance is a decay time in ms (time to fall by 60 dB)')
    flags.append('flags come before the numbers; when several are given the last one counts')
    modes = ['q - the resonance inlet is a Q (the default)',
             'bw - the resonance inlet is a bandwidth in octaves']
    if t60:
        modes.append('t60 - the resonance inlet is a decay time in ms')
    modes = [m + '; takes effect at once on the current values' for m in modes]
    obj(name=name, family='filters', desc=desc, box='%s 1000 %s' % (name, 10 if t60 else 4),
        example=example or chain('%s 1000 %s' % (name, 10 if t60 else 4), n_in=3,
                                 atoms=(1, 2), msgs=('clear', 'bypass 1', 'bypass 0', 'bw', 'q')),
        dsp=True,
        inlets=BAND_INLETS + [res],
        outlets=['the filtered signal'],
        args=['centre frequency in Hz (default 0.000001)',
              'resonance (default %s); a Q below 0.000001 passes the input unchanged' % default_r],
        flags=flags,
        messages=['clear - sets the filter memory to 0 (coefficients stay)',
                  'bypass <float> - 1 copies the input to the output unchanged and keeps '
                  'the filter memory; 0 (or no argument) resumes filtering from it'] + modes,
        notes=[what, 'Single-channel object.'] + list(extra_notes),
        errors=['"[%s]: improper args" - a symbol other than the flags, or a flag after '
                'a number; the box is not created' % name])


band('resonant~', 'two-pole band-pass whose peak gain equals its Q (constant skirt gain)',
     'The peak gain is Q, so high Q values are loud: keep the output gain low. Q = decay '
     'time x frequency x pi / 6907.76 in "-t60" mode.', '0', t60=True)
band('bandpass~', 'two-pole band-pass with 0 dB gain at the centre frequency',
     'The centre frequency passes at unity gain; higher Q narrows the band.', '1')
band('bandstop~', 'two-pole notch (band-reject) filter',
     'Removes a band around the centre frequency; higher Q narrows the notch.', '1')
band('allpass.2nd~', 'second-order all-pass: every frequency at equal gain, phase turned '
     'around the centre frequency',
     'The phase shift is 180 degrees at the centre frequency; mixed with the dry signal '
     '(as in the example) it makes a notch there.', '1',
     example='\n'.join([
         's obj 20 0 noise~', 'm0 msg 110 0 clear', 'm1 msg 170 0 bypass 1',
         'm2 msg 250 0 bypass 0', 'a1 atom 150 40 6', 'a2 atom 220 70 6',
         'o obj 20 110 {box}', 'y obj 250 110 *~ 1', 'p obj 20 150 +~',
         'g0 obj 20 185 *~ 0.05', 'd obj 20 220 dac~',
         't text 110 185 f=20 dry + all-pass = notch at the centre',
         '> m0.0>o.0 m1.0>o.0 m2.0>o.0 s.0>o.0 s.0>y.0 y.0>p.1 a1.0>o.1 a2.0>o.2 o.0>p.0 '
         'p.0>g0.0 g0.0>d.0 g0.0>d.1']))

obj(name='lowshelf~', family='filters',
    desc='second-order low shelf: boosts or cuts everything below a frequency',
    box='lowshelf~ 300 1 -12',
    example=chain('lowshelf~ 300 1 -12', n_in=4, atoms=(1, 2, 3),
                  msgs=('clear', 'bypass 1', 'bypass 0')),
    dsp=True,
    inlets=['signal to filter (signal only)',
            'shelf frequency in Hz (signal or float); held between 0.1 and the '
            'Nyquist frequency minus 0.1',
            'shelf slope (signal or float); held between 0.000001 and 1 (1 is the '
            'steepest slope without overshoot)',
            'gain in dB (signal or float); positive boosts, negative cuts, 0 is transparent'],
    outlets=['the filtered signal'],
    args=['shelf frequency in Hz (default 0.1)', 'slope (default 0.000001)',
          'gain in dB (default 0)'],
    messages=['clear - sets the filter memory to 0',
              'bypass <float> - 1 passes the input unchanged and keeps the memory; 0 '
              '(or no argument) resumes filtering'],
    notes=['Single-channel object.'],
    errors=['"[lowshelf~]: improper args" - any symbol among the arguments; the box is '
            'not created'])

obj(name='lop2~', family='filters',
    desc='one-pole low-pass with an added zero at the Nyquist frequency',
    box='lop2~ 500',
    example=chain('lop2~ 500', n_in=2, atoms=(1,), msgs=('clear',)),
    dsp=True,
    inlets=['signal to filter (signal only)',
            'cutoff frequency in Hz (signal or float); 0 or a negative cutoff holds '
            'the output at its last value'],
    outlets=['the filtered signal'],
    args=['cutoff frequency in Hz (default 0; a negative value becomes 0)'],
    messages=['clear - sets the filter memory to 0'],
    notes=['The zero at the Nyquist frequency makes it roll off more steeply near the '
           'top of the spectrum than a plain one-pole. Single-channel object.'])
ranges({
    'resonant~': {'a1': (20, 20000), 'a2': (0.1, 30)},
    'bandpass~': {'a1': (20, 20000), 'a2': (0.1, 100)},
    'bandstop~': {'a1': (20, 20000), 'a2': (0.1, 100)},
    'allpass.2nd~': {'a1': (20, 20000), 'a2': (0.1, 100)},
    'lowshelf~': {'a1': (20, 20000), 'a2': (0.01, 1), 'a3': (-24, 24)},
    'lop2~': {'a1': (0, 20000)}, 'svfilter~': {'a1': (20, 12000), 'a2': (0, 1)},
    'crossover~': {'a1': (20, 20000)}})
