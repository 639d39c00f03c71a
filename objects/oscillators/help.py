"""Help texts of the oscillators family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, ranges, arg_note  # noqa: F401


obj(name='fm~', family='oscillators',
    desc='sine carrier frequency-modulated by a sine at a ratio of its frequency',
    box='fm~ 220 2 1',
    example=chain('fm~ 220 2 1', n_in=3, src=None, atoms=(0, 1, 2)),
    dsp=True,
    inlets=['carrier frequency in Hz (signal, or a float while nothing is connected)',
            'ratio: modulator frequency = ratio x carrier frequency (signal or float)',
            'index: peak frequency deviation in units of the modulator frequency '
            '(signal or float)'],
    outlets=['the modulated sine'],
    args=['carrier frequency in Hz (default 0)', 'ratio (default 1)', 'index (default 0)',
          arg_note('reading stops quietly at the first argument that is not a number')],
    notes=['The instantaneous frequency is f + index x ratio x f x sin(modulator). With '
           'index 0 it is a plain sine that starts at 0. Phases run on across DSP '
           'restarts; there is no reset.'],
    multichannel=['Multichannel: the output has as many channels as the left input, '
                  'each with its own phases. The ratio and index inputs ' + MISMATCH + '.'],
    errors=['"[fm~]: channel sizes mismatch"',
            '"[fm~]: cannot allocate N channels" - the phases for N channels could not '
            'be allocated'])

obj(name='pm~', family='oscillators',
    desc='sine carrier phase-modulated by a sine at a ratio of its frequency',
    box='pm~ 220 2 0.3',
    example=chain('pm~ 220 2 0.3', n_in=4, src=None, atoms=(0, 1, 2, 3)),
    dsp=True,
    inlets=['carrier frequency in Hz (signal, or a float while nothing is connected)',
            'ratio: modulator frequency = ratio x carrier frequency (signal or float)',
            'index: peak phase deviation in cycles (signal or float)',
            'phase offset of the modulator in cycles (signal or float)'],
    outlets=['the modulated sine'],
    args=['carrier frequency in Hz (default 0)', 'ratio (default 1)', 'index (default 0)',
          'phase in cycles (default 0; below 0 or from 1 up it becomes 0): the phase '
          'inlet\'s value and the start phase of the carrier',
          arg_note('reading stops quietly at the first argument that is not a number')],
    notes=['Index 1 swings the carrier by one cycle either way. The phase inlet moves '
           'the modulator, not the carrier.'],
    multichannel=['Multichannel: the output has as many channels as the left input, '
                  'each with its own phases. The ratio, index and phase inputs '
                  + MISMATCH + '.'],
    errors=['"[pm~]: channel sizes mismatch"',
            '"[pm~]: cannot allocate N channels" - the phases for N channels could not '
            'be allocated'])

XMOD_INLETS = ['frequency of oscillator 1 in Hz (signal, or a float while nothing is '
               'connected)',
               'depth 2: how strongly oscillator 1 modulates oscillator 2 (signal or float)',
               'frequency of oscillator 2 in Hz (signal or float)',
               'depth 1: how strongly oscillator 2 modulates oscillator 1 (signal or float)']
XMOD_ARGS = ['frequency 1 (default 0)', 'depth 2 (default 0)', 'frequency 2 (default 0)',
             'depth 1 (default 0)']

XMOD_LABELS = {0: 'Hz 1', 1: 'depth 2', 2: 'Hz 2', 3: 'depth 1'}

obj(name='xmod~', family='oscillators',
    desc='two sine oscillators that modulate each other, in frequency or phase mode',
    box='xmod~ 200 50 301 80',
    example=chain('xmod~ 200 50 301 80', n_in=4, n_out=2, src=None, atoms=(0, 1, 2, 3),
                  labels=XMOD_LABELS,
                  msgs=('fm', 'pm')),
    dsp=True,
    inlets=XMOD_INLETS,
    outlets=['oscillator 1', 'oscillator 2'],
    args=XMOD_ARGS,
    flags=['-pm: start in phase mode (before the numbers)'],
    messages=['fm - frequency mode: the depths are in Hz per unit of the other '
              'oscillator\'s output (the default)',
              'pm - phase mode: the depths are in cycles per unit of the other output'],
    notes=['Oscillator 1 hears oscillator 2\'s previous sample, oscillator 2 hears this '
           'sample of oscillator 1. The phases are kept when the mode changes. '
           'Single-channel object.'],
    errors=['"[xmod~]: improper args" - a symbol other than -pm, or -pm after a number'])

obj(name='xmod2~', family='oscillators',
    desc='two rotating-vector oscillators that bend each other\'s rate, hard-limited to -1..1',
    box='xmod2~ 200 30 301 40',
    example=chain('xmod2~ 200 30 301 40', n_in=4, n_out=2, src=None, atoms=(0, 1, 2, 3),
                  labels=XMOD_LABELS),
    dsp=True,
    inlets=[t.replace('modulates', 'bends the rate of') for t in XMOD_INLETS],
    outlets=['oscillator 1 (cosine part)', 'oscillator 2 (cosine part)'],
    args=XMOD_ARGS,
    notes=['Each oscillator turns a vector a little further every sample and each '
           'component is clipped to -1..1, so high rates and depths give harsher, '
           'squarer waves. With both depths 0 the two run independently; with all '
           'values 0 both outlets give 1. Single-channel object.'],
    errors=['"[xmod2~]: improper args" - any argument that is not a number'])

obj(name='sin~', family='oscillators', desc='the sine of a phase given in cycles',
    box='sin~',
    example='\n'.join(['a atom 20 0 6 =220 Hz', 's obj 20 30 phasor~ 220', 'o obj 20 65 {box}',
                       'g0 obj 20 100 *~ 0.1', 'd obj 20 135 dac~',
                       't text 110 60 f=26 sin(2 pi x): 0.25 gives 1 and so do 1.25 and -0.75',
                       '> a.0>s.0 s.0>o.0 o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['phase in cycles (signal only; one cycle is 2 pi)'],
    outlets=['sin(2 pi x), from the library\'s shared sine table'],
    args=[],
    multichannel=['Multichannel: the output has as many channels as the input.'])
ranges({
    'fm~': {'a0': (0, 5000), 'a1': (0, 16), 'a2': (0, 16)},
    'pm~': {'a0': (0, 5000), 'a1': (0, 16), 'a2': (0, 4), 'a3': (-1, 1)},
    'xmod~': {'a0': (0, 5000), 'a1': (0, 1000), 'a2': (0, 5000), 'a3': (0, 1000)},
    'xmod2~': {'a0': (0, 5000), 'a1': (0, 1000), 'a2': (0, 5000), 'a3': (0, 1000)},
    'sin~': {'a': (0, 5000)}})
