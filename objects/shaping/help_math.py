"""Help texts of the waveshapers and conversion math (shaping family). Read by
scripts/make-help.py."""
from help_common import obj, chain, MISMATCH, clicks, ranges  # noqa: F401

FAM = 'shaping'
ONE_LOOP = ('Multichannel: the outlet has as many channels as the input; every channel '
            'follows the same rule.')
SIGNAL_ONLY = 'A float at the left inlet is refused: the input is a signal.'
BOUNDS_MC = ('Multichannel: the outlet has as many channels as the input. The bound inlets '
             + MISMATCH + '.')


def bounded(name, desc, rule, see):
    obj(name=name, family=FAM, desc=desc, box='%s -0.5 0.5' % name,
        example=chain('%s -0.5 0.5' % name, n_in=3, src='osc~ 220', atoms=(1, 2)),
        dsp=True,
        inlets=['signal to shape (signal only)',
                'low bound (signal, or a float while nothing is connected)',
                'high bound (signal, or a float while nothing is connected)'],
        outlets=['the shaped signal'],
        args=['no argument: bounds -1 and 1; one: bounds 0 and that value; two: low and '
              'high bound'],
        multichannel=[BOUNDS_MC],
        notes=[rule, 'Reversed bounds count as swapped; equal bounds give the bound.'],
        errors=['"[%s]: improper args" - a symbol or more than two arguments; the box is '
                'not created' % name,
                '"[%s]: channel sizes mismatch" - a bound with another channel count than 1 '
                'or the input\'s; the outlet is silent' % name],
        see_also=see)


bounded('fold~', 'folds (reflects) a signal back and forth between two bounds',
        'A signal beyond a bound is reflected back from it, as often as needed. An '
        'infinite or NaN input gives the lower of the two bounds.',
        ['wrap2~', 'quantizer~', 'clip~'])
bounded('wrap2~', 'wraps a signal around a range between two bounds',
        'The output lies from the low bound up to (not including) the high bound; a '
        'value far below the range is raised in one step. An infinite or NaN input '
        'gives the lower of the two bounds.', ['fold~', 'wrap~', 'wrap_overshoot~'])

obj(name='quantizer~', family=FAM, desc='rounds a signal to multiples of a step, in five modes',
    box='quantizer~ 0.25',
    example=chain('quantizer~ 0.25', n_in=2, src='osc~ 110', atoms=(1,),
                  msgs=('mode 0', 'mode 1', 'mode 2', 'mode 3', 'mode 4')),
    dsp=True,
    inlets=['signal to round (signal only); the "mode" message',
            'step (signal, or a float while nothing is connected); 0 or below passes the '
            'input'],
    outlets=['the rounded signal'],
    args=['step (default 0)', 'mode (default 0; held between 0 and 4)'],
    flags=['-mode <float>: the rounding mode (before the numbers)'],
    messages=['mode <float> - 0 nearest (halves away from zero), 1 toward zero, 2 down, '
              '3 up, 4 away from zero; truncated and held between 0 and 4'],
    multichannel=['Multichannel: the outlet has as many channels as the input. The step '
                  'inlet ' + MISMATCH + '.'],
    errors=['"[quantizer~]: improper args" - another symbol, -mode without a number, or a '
            'symbol after the step; the box is not created',
            '"[quantizer~]: channel sizes mismatch" - a step with another channel count '
            'than 1 or the input\'s'],
    see_also=['rint~', 'floor~', 'ceil~'])

obj(name='wavecutter~', family=FAM,
    desc='a dead zone with a rectifying, scalable negative side',
    box='wavecutter~',
    example=chain('wavecutter~', n_in=3, src='osc~ 220', atoms=(1, 2)),
    dsp=True,
    inlets=['signal to shape (signal, or a float)',
            'threshold h (signal; 0 while nothing is connected), held within -0.99999 and '
            '0.99999',
            'negative gain g (signal; 0 while nothing is connected)'],
    outlets=['x above h, -(g x) below -h, 0 in between'],
    args=[],
    notes=['With a positive threshold the positive excursions above h pass, the band '
           'from -h to h is silent and the negative excursions below -h come out positive, '
           'scaled by g.', 'Single-channel object. Prints two lines to the console when it '
           'is first loaded.'],
    console=['~~~~~~~~~~~~~~~>wavecutter~',
             'wavecutter~: part of orvex, by the orvex developers, 2026'],
    see_also=['fold~', 'clip~'])

obj(name='wfold~', family=FAM,
    desc='triangular folding map of 0..1 with an adjustable peak, optionally bipolar',
    box='wfold~ 0.3',
    example=chain('wfold~ 0.3', n_in=2, src='phasor~ 110', atoms=(1,),
                  msgs=('bipolar 1', 'bipolar 0')),
    dsp=True,
    inlets=['signal, normally 0..1 (signal, or a float); the "bipolar" message',
            'peak position b, between 0 and 1 (float; takes effect at the next block)'],
    outlets=['the folded signal: 0..1, or -1..1 when bipolar'],
    args=['peak position (default 0.5); outside 0..1 (excluded) it is 0.5'],
    messages=['bipolar <float> - nonzero maps the output to -1..1'],
    notes=['The map rises from 0 at x = 0 to 1 at x = b and falls back to 0 at x = 1; a '
           'phasor~ through it gives a triangle whose peak moves with b.',
           'Single-channel object. Prints two lines to the console when it is first '
           'loaded.'],
    console=['~~~~~~~~~~~~~~~>wfold~', 'wfold~: part of orvex, by the orvex developers, 2026'],
    see_also=['fold~', 'wrap2~'])

obj(name='wrap_overshoot~', family=FAM,
    desc='wraps into a unit interval, but lets a rising signal overshoot above 1',
    box='wrap_overshoot~',
    example='\n'.join([
        'm0 msg 20 0 offset 0', 'm1 msg 100 0 offset 0.5', 'm2 msg 200 0 limit 1',
        's obj 20 40 phasor~ 0.5', 'k obj 20 70 *~ 3', 'a1 atom 140 100 4',
        'o obj 20 130 {box}', 'f atom 140 170 8', 'p obj 20 170 osc~', 'g0 obj 20 205 *~ 0.1',
        'd obj 20 240 dac~',
        '> m0.0>o.0 m1.0>o.0 m2.0>o.0 s.0>k.0 k.0>o.0 a1.0>o.1 o.1>f.0 o.0>p.0 p.0>g0.0 '
        'g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['signal to wrap (signal, or a float); "offset" and "limit" messages',
            'overshoot switch (float, default 1): 0 wraps always'],
    outlets=['the wrapped signal, plus the offset', 'the last wrapped value of each block '
             '(float)'],
    args=['one number, ignored'],
    messages=['offset <float> - added to every output',
              'limit <float> - on when the number truncated is not 0 (0.5 is off): once '
              'the input\'s integer part passes 1 the '
              'overshoot is marked done (later rises wrap by the fraction alone); when it '
              'falls below 1 again the mark and the limit are cleared'],
    notes=['A sample whose integer part is above the previous block\'s last comes out as '
           '1 + its fraction (its fraction once the overshoot is done) while the switch is '
           'on; otherwise as its fraction, 0 and negative integers giving 1.',
           'Single-channel object.'],
    see_also=['wrap2~', 'wrap~'])

# ---- conversion math ----------------------------------------------------------------


def unary(name, desc, box, src, rule, notes=(), see=None, args=None, flags=None, errors=None,
          example=None):
    obj(name=name, family=FAM, desc=desc, box=box,
        example=example or chain(box, src=src),
        dsp=True,
        inlets=['input (signal only)'],
        outlets=[rule],
        args=args or [],
        flags=flags or [],
        multichannel=[ONE_LOOP],
        notes=list(notes) + [SIGNAL_ONLY],
        errors=errors or [],
        see_also=see or [])


unary('db2lin~', 'dB to linear amplitude', 'db2lin~', 'osc~ 0.5',
      '10^(x / 20) in double precision; 0 at or below the minimum level',
      args=['minimum level in dB (default -100), or "-inf" so that only -inf gives 0'],
      notes=['In the example a slow sine swings the level of a 440 Hz tone between -50 '
             'and -10 dB.'],
      see=['lin2db~', 'dbtorms~'],
      example='\n'.join([
          's obj 20 0 osc~ 0.25', 'k obj 20 30 *~ 20', 'b obj 20 60 +~ -30', 'o obj 20 90 {box}',
          't obj 140 90 osc~ 440', 'm obj 20 130 *~', 'd obj 20 170 dac~',
          '> s.0>k.0 k.0>b.0 b.0>o.0 o.0>m.0 t.0>m.1 m.0>d.0 m.0>d.1']))
unary('lin2db~', 'linear amplitude to dB', 'lin2db~', 'osc~ 0.5',
      '20 log10(x) in double precision: 0 gives -inf, a negative input NaN',
      notes=['In the example a slow sine swings an amplitude between 0.1 and 1; its level, '
             '-20 to 0 dB, moves the pitch of a tone between 400 and 800 Hz.'],
      see=['db2lin~', 'rmstodb~'],
      example='\n'.join([
          's obj 20 0 osc~ 0.25', 'k obj 20 30 *~ 0.45', 'b obj 20 60 +~ 0.55',
          'o obj 20 90 {box}', 'f obj 20 120 *~ 20', 'p obj 20 150 +~ 800', 't obj 20 180 osc~',
          'g0 obj 20 210 *~ 0.1', 'd obj 20 240 dac~',
          '> s.0>k.0 k.0>b.0 b.0>o.0 o.0>f.0 f.0>p.0 p.0>t.0 t.0>g0.0 g0.0>d.0 g0.0>d.1']))
unary('cents2ratio~', 'an interval in cents to a frequency ratio', 'cents2ratio~', 'osc~ 0.5',
      '2^(x / 1200): 1200 cents give 2, -1200 give 0.5',
      notes=['In the example a slow sine bends a 440 Hz tone by up to a fifth (700 cents) '
             'either way.'],
      see=['ratio2cents~', 'mtof~'],
      example='\n'.join([
          's obj 20 0 osc~ 0.5', 'k obj 20 30 *~ 700', 'o obj 20 60 {box}', 'f obj 20 90 *~ 440',
          't obj 20 120 osc~', 'g0 obj 20 150 *~ 0.1', 'd obj 20 180 dac~',
          '> s.0>k.0 k.0>o.0 o.0>f.0 f.0>t.0 t.0>g0.0 g0.0>d.0 g0.0>d.1']))
unary('ratio2cents~', 'a frequency ratio to an interval in cents', 'ratio2cents~', 'osc~ 0.5',
      '1200 log2(x): 2 gives 1200; 0 and negative ratios give -inf',
      notes=['In the example a slow sine swings a ratio between 1 and 2; its interval, 0 to '
             '1200 cents, raises a tone from MIDI note 60 by up to an octave.'],
      see=['cents2ratio~', 'ftom~'],
      example='\n'.join([
          's obj 20 0 osc~ 0.25', 'k obj 20 30 *~ 0.5', 'b obj 20 60 +~ 1.5',
          'o obj 20 90 {box}', 'f obj 20 120 *~ 0.01', 'p obj 20 150 +~ 60',
          'm obj 20 180 mtof~', 't obj 20 210 osc~', 'g0 obj 20 240 *~ 0.1',
          'd obj 20 270 dac~',
          '> s.0>k.0 k.0>b.0 b.0>o.0 o.0>f.0 f.0>p.0 p.0>m.0 m.0>t.0 t.0>g0.0 g0.0>d.0 '
          'g0.0>d.1']))
unary('rint~', 'rounds a signal to the nearest integer (halves to even)', 'rint~', 'osc~ 0.5',
      'the nearest integer; halves go to the even neighbour (0.5 gives 0, 1.5 gives 2)',
      see=['floor~', 'ceil~', 'quantizer~'])
unary('floor~', 'the largest integer not above the signal', 'floor~', 'osc~ 0.5',
      'the input rounded down (-0.5 gives -1)', see=['ceil~', 'rint~'])
unary('ceil~', 'the smallest integer not below the signal', 'ceil~', 'osc~ 0.5',
      'the input rounded up (-0.5 gives -0)', see=['floor~', 'rint~'])
unary('bitnormal~', 'replaces zeros, subnormals, infinities and NaN by 0', 'bitnormal~',
      'noise~',
      'the input where it is a normal number, 0 where its exponent bits are all 0 or all 1',
      notes=['Keeps denormal numbers and non-numbers out of feedback paths.'],
      see=['clip~'])


def binary_mc(name, desc, in2, outs, rule, see):
    obj(name=name, family=FAM, desc=desc, box=name,
        example=chain(name, n_in=2, n_out=2, src='osc~ 0.25', atoms=(1,)),
        dsp=True,
        inlets=['%s (signal only)' % ('magnitude' if name == 'pol2car~' else 'real part'),
                in2 + ' (signal, or a float while nothing is connected; preset 0)'],
        outlets=outs,
        args=[],
        multichannel=['Multichannel: both inputs must carry the same channel count (one '
                      'channel on the right does not serve several on the left); any other '
                      'count silences both outlets with the error below.'],
        notes=[rule, SIGNAL_ONLY],
        errors=['"[%s]: number of channels mismatch" - the inputs differ in channel count'
                % name],
        see_also=see)


binary_mc('pol2car~', 'polar to Cartesian coordinates', 'phase in radians',
          ['real part: m cos(p)', 'imaginary part: m sin(p)'],
          'Single precision.', ['car2pol~'])
binary_mc('car2pol~', 'Cartesian to polar coordinates', 'imaginary part',
          ['magnitude: sqrt(a^2 + b^2)', 'phase in radians: atan2(b, a), -pi..pi'],
          'The magnitude in single precision, the angle in double.', ['pol2car~'])

obj(name='power~', family=FAM, desc='signed power: the sign of the base survives any exponent',
    box='power~ 3',
    example=chain('power~ 3', n_in=2, src='osc~ 220', atoms=(1,)),
    dsp=True,
    inlets=['base (signal only)',
            'exponent (signal, or a float while nothing is connected)'],
    outlets=['x^e for x >= 0, -((-x)^e) below: -8 to the 1/3 is -2'],
    args=['exponent (default 1)'],
    notes=['An exponent above 1 sharpens a waveform, below 1 rounds it. Double precision. '
           'Single-channel object.', SIGNAL_ONLY],
    see_also=['pow~'])

obj(name='range~', family=FAM, desc='running minimum and maximum of a signal',
    box='range~',
    example=chain('range~', n_in=2, n_out=2, src='noise~', msgs=('bang',)),
    dsp=True,
    inlets=['signal (signal only); bang starts both extremes afresh',
            'reset (signal, or a float; preset 0): where it is not 0 both outputs are the '
            'input'],
    outlets=['the minimum so far', 'the maximum so far'],
    args=[],
    messages=['bang - the next sample starts the minimum and the maximum afresh'],
    notes=['Single-channel object.', SIGNAL_ONLY],
    see_also=['env~'])

obj(name='pimpmul~', family=FAM,
    desc='multiplies the rate of a phase ramp and marks its wraps with impulses',
    box='pimpmul~ 3',
    example=chain('pimpmul~ 3', n_in=2, n_out=2, src='phasor~ 2', atoms=(1,)),
    dsp=True,
    inlets=['phase ramp 0..1 (signal only)',
            'multiplier (signal, or a float while nothing is connected)'],
    outlets=['the multiplied phase', 'an impulse (1) at every wrap of that phase'],
    args=['multiplier (default 0: the output stays at 0)'],
    notes=['The input\'s step from sample to sample (a jump of half a cycle or more counts '
           'as its wrap) times the multiplier advances the output; a new multiplier '
           'restarts it at the fraction of phase times multiplier. Double precision. '
           'Single-channel object.', SIGNAL_ONLY],
    see_also=['phasor~', 'wrap~'])

obj(name='downsample~', family=FAM,
    desc='sample and hold at a rate in Hz, optionally interpolating',
    box='downsample~ 2000',
    example=chain('downsample~ 2000', n_in=2, src='osc~ 330', atoms=(1,),
                  msgs=('interp 1', 'interp 0', 'bang')),
    dsp=True,
    inlets=['signal to resample (signal only); bang and "interp"',
            'rate in Hz (signal, or a float while nothing is connected); negative rates '
            'take samples as the accumulator runs down'],
    outlets=['the held (or interpolated) signal'],
    args=['rate in Hz (default: the sample rate, so every sample passes)',
          'interpolation: nonzero interpolates (default 0)'],
    messages=['bang - takes the next sample at once and restarts the count',
              'interp <float> - nonzero: a straight line from the previous taken sample to '
              'the latest, one period late; 0: hold'],
    notes=['Single-channel object.', SIGNAL_ONLY],
    errors=['"[downsample~]: improper args" - a symbol among the arguments; the box is not '
            'created'],
    see_also=['samphold~'])

clicks({'range~': ['bang']})
ranges({
    'fold~': {'a1': (-1, 1), 'a2': (-1, 1)}, 'wrap2~': {'a1': (-1, 1), 'a2': (-1, 1)},
    'quantizer~': {'a1': (0, 1)}, 'wavecutter~': {'a1': (-0.99, 0.99), 'a2': (-4, 4)},
    'wfold~': {'a1': (0, 1)}, 'wrap_overshoot~': {'a1': (0, 1)},
    'pol2car~': {'a1': (-7, 7)}, 'car2pol~': {'a1': (-1, 1)}, 'power~': {'a1': (0, 8)},
    'pimpmul~': {'a1': (0, 16)}, 'downsample~': {'a1': (0, 48000)},
    'above~': {'a1': (-1, 1)}, 'changed~': {'a1': (-1, 1)}})
