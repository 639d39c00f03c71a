"""What each object's help patch says. Read by make-help.py.

Fields: name, family, desc (one line), box (the object box shown), example
(boxes 'label kind x y text', connections '> a.0>b.1'; {box} stands for the
box), dsp (add DSP switches), inlets, outlets, args, flags, messages,
multichannel, notes, errors (console texts, quoted as printed).
"""

OBJECTS = []


def obj(**kw):
    OBJECTS.append(kw)


def inlet_x(x, text, n_in, k):
    """x position of inlet k of a box at x showing text with n_in inlets."""
    w = max(len(text) * 7 + 6, 28)
    if n_in < 2:
        return x
    return x + int((w - 7) * k / (n_in - 1))


def chain(box, n_in=1, n_out=1, src='noise~', src_in=0, atoms=(), msgs=(), out='dac',
          extra='', src2=None):
    """A signal example: messages on top, a source, number boxes over the
    inlets they feed, the object, and its outlets through [*~ 0.1] to dac~."""
    lines, conns = [], []
    # the source (or the left number box) top left, the messages in rows to
    # its right, so that no connection runs through a box
    if src:
        lines.append('s obj 20 0 %s' % src)
        conns.append('s.0>o.%d' % src_in)
        x0 = 20 + len(src) * 7 + 24
    elif 0 in atoms:
        lines.append('a0 atom 20 0 6')
        conns.append('a0.0>o.0')
        x0 = 90
    else:
        x0 = 20
    x, y = x0, 0
    for i, m in enumerate(msgs):
        text, inl = (m, 0) if isinstance(m, str) else m
        w = len(text) * 7 + 20
        if x + w > 330:
            x, y = x0, y + 30
        lines.append('m%d msg %d %d %s' % (i, x, y, text))
        conns.append('m%d.0>o.%d' % (i, inl))
        x += w + 8
    base = y
    if src2:
        text, inl = src2
        lines.append('s2 obj %d %d %s' % (inlet_x(20, box, n_in, inl), base + 35, text))
        conns.append('s2.0>o.%d' % inl)
    for k in atoms:
        if k == 0:
            continue
        ax = inlet_x(20, box, n_in, k)
        lines.append('a%d atom %d %d 6' % (k, ax, base + 40))
        conns.append('a%d.0>o.%d' % (k, k))
    oy = base + 80
    lines.append('o obj 20 %d {box}' % oy)
    if out == 'dac':
        if n_out == 1:
            lines.append('g0 obj 20 %d *~ 0.1' % (oy + 40))
            lines.append('d obj 20 %d dac~' % (oy + 75))
            conns += ['o.0>g0.0', 'g0.0>d.0', 'g0.0>d.1']
        else:
            for j in range(min(n_out, 2)):
                gx = 20 if j == 0 else max(inlet_x(20, box, n_out, j), 100)
                lines.append('g%d obj %d %d *~ 0.1' % (j, gx, oy + 40))
                conns += ['o.%d>g%d.0' % (j, j), 'g%d.0>d.%d' % (j, j)]
            lines.append('d obj 20 %d dac~' % (oy + 75))
    return '\n'.join(lines) + '\n' + extra + '\n> ' + ' '.join(conns)


MISMATCH = ('a secondary signal input must carry one channel (shared by every channel) '
            'or as many channels as the left input; any other count silences the '
            'outlet and prints the channel sizes mismatch error at each DSP build')

# ----------------------------------------------------------------- filters

BAND_INLETS = [
    'signal to filter (signal only)',
    'centre frequency in Hz (signal, or a float while nothing is connected); '
    'held between 1e-06 and the Nyquist frequency minus 1e-06',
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
        args=['centre frequency in Hz (default 1e-06)',
              'resonance (default %s); a Q below 1e-06 passes the input unchanged' % default_r],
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
         'm0 msg 20 0 clear', 'm1 msg 75 0 bypass 1', 'm2 msg 150 0 bypass 0',
         's obj 20 40 noise~', 'a1 atom 120 75 6', 'a2 atom 175 75 6',
         'o obj 20 110 {box}', 'p obj 20 150 +~', 'g0 obj 20 185 *~ 0.05',
         'd obj 20 220 dac~', 't text 200 150 f=20 dry + all-pass = notch at the centre',
         '> m0.0>o.0 m1.0>o.0 m2.0>o.0 s.0>o.0 s.0>p.1 a1.0>o.1 a2.0>o.2 o.0>p.0 '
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
            'shelf slope (signal or float); held between 1e-06 and 1 (1 is the '
            'steepest slope without overshoot)',
            'gain in dB (signal or float); positive boosts, negative cuts, 0 is transparent'],
    outlets=['the filtered signal'],
    args=['shelf frequency in Hz (default 0.1)', 'slope (default 1e-06)',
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

# ------------------------------------------------------------- oscillators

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
          'reading stops quietly at the first argument that is not a number'],
    notes=['The instantaneous frequency is f + index x ratio x f x sin(modulator). With '
           'index 0 it is a plain sine that starts at 0. Phases run on across DSP '
           'restarts; there is no reset.'],
    multichannel=['Multichannel: the output has as many channels as the left input, '
                  'each with its own phases. The ratio and index inputs: ' + MISMATCH + '.'],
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
          'reading stops quietly at the first argument that is not a number'],
    notes=['Index 1 swings the carrier by one cycle either way. The phase inlet moves '
           'the modulator, not the carrier.'],
    multichannel=['Multichannel: the output has as many channels as the left input, '
                  'each with its own phases. The ratio, index and phase inputs: '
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

obj(name='xmod~', family='oscillators',
    desc='two sine oscillators that modulate each other, in frequency or phase mode',
    box='xmod~ 200 50 301 80',
    example=chain('xmod~ 200 50 301 80', n_in=4, n_out=2, src=None, atoms=(0, 1, 2, 3),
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
    example=chain('xmod2~ 200 30 301 40', n_in=4, n_out=2, src=None, atoms=(0, 1, 2, 3)),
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
    example='\n'.join(['a atom 20 0 6', 's obj 20 30 phasor~ 220', 'o obj 20 65 {box}',
                       'g0 obj 20 100 *~ 0.1', 'd obj 20 135 dac~',
                       't text 110 60 f=26 sin(2 pi x): 0.25 gives 1 and so do 1.25 and -0.75',
                       '> a.0>s.0 s.0>o.0 o.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['phase in cycles (signal only; one cycle is 2 pi)'],
    outlets=['sin(2 pi x), from the library\'s shared sine table'],
    args=[],
    multichannel=['Multichannel: the output has as many channels as the input.'])

# ------------------------------------------------------------------ random

SEED = ('seed <float> - restarts the generator from that seed (the same seed gives the '
        'same sequence again); without a number a fresh seed of this instance is taken')
SEED_FLAG = ('-seed <float>: fixed seed, so the sequence repeats each time the patch '
             'opens; without it every instance gets its own sequence')
CH = ('ch <float> - number of output channels (below 1 means 1); the DSP graph is '
      'rebuilt')

obj(name='white~', family='random', desc='seeded white noise on one or more channels',
    box='white~',
    example=chain('white~', src=None, msgs=('seed 7', 'seed', 'clip 1', 'clip 0')),
    dsp=True,
    inlets=['messages only'],
    outlets=['white noise, uniform in -1..1, on "ch" channels'],
    args=[],
    flags=[SEED_FLAG, '-clip: output only +1 or -1 (the sign of each draw)',
           '-ch <float>: number of channels (default 1)',
           'flags may come in any order'],
    messages=[SEED, CH.replace('ch <float>', 'ch <float> (required)'),
              'clip <float> - nonzero: +1/-1 only; 0: full noise'],
    multichannel=['Multichannel: the outlet has the number of channels set by -ch or '
                  '"ch"; every channel carries its own noise.'],
    errors=['"[white~]: improper args" - an unknown argument, or -seed or -ch without '
            'a value'])

obj(name='brown~', family='random', desc='Brownian noise: a random walk reflected at -1 and 1',
    box='brown~ 0.05',
    example=chain('brown~ 0.05', src=None, msgs=('0.01', '0.2', 'seed 3')),
    dsp=True,
    inlets=['trigger signal (signal only): with a signal connected the walk takes a step '
            'only where it is not 0; unconnected, a step every sample. A float sets the '
            'step size (0..1)'],
    outlets=['the walk, between -1 and 1'],
    args=['step size (default 0.125; held between 0 and 1)'],
    flags=['-seed <float>: fixed seed (must be the first two arguments)'],
    messages=['<float> - step size, held between 0 and 1', SEED],
    notes=['Each step adds a random value in -step..step. Single-channel object. Other '
           'arguments are ignored; nothing is refused.'])

obj(name='dust~', family='random',
    desc='random impulses of random height 0..1 at a mean density per second',
    box='dust~ 20',
    example=chain('dust~ 20', src=None, msgs=('5', '200', 'seed 1')),
    dsp=True,
    inlets=['density in impulses per second: a connected signal (one density per '
            'channel), or floats and lists (one density per channel) while nothing is '
            'connected'],
    outlets=['impulses of height 0..1, silence between them'],
    args=['density in impulses per second (default 0)'],
    flags=[SEED_FLAG, '-ch <float>: number of channels when a single density is given',
           '-mc <d1 d2 ...>: one density per channel; the channel count is the list '
           'length (at most 1024)',
           'flags may come in any order, before the density'],
    messages=['<list> - densities, one per channel; a new length rebuilds the DSP graph',
              'set <index> <density> - changes one entry of the list (index from 1)',
              SEED, CH.replace('(below', '(used when one density is set; below')],
    multichannel=['Multichannel: with a connected signal one channel per input channel; '
                  'otherwise one per list entry, or "ch" channels for a single density.'],
    notes=['A density of 0 or below gives silence.'],
    errors=['"[dust~]: improper args" - an unknown flag, or -mc without densities',
            '"[dust~]: -seed needs a seed value"',
            '"[dust~]: -ch needs a channel number value"'])

obj(name='dust2~', family='random',
    desc='random bipolar impulses of height -1..1 at a mean density per second',
    box='dust2~ 20',
    example=chain('dust2~ 20', src=None, msgs=('5', '200', 'seed 1')),
    dsp=True,
    inlets=['density in impulses per second (signal, or a float while nothing is '
            'connected)'],
    outlets=['impulses of height -1..1, silence between them'],
    args=['density in impulses per second (default 0)'],
    flags=[SEED_FLAG, '-ch <float>: number of channels when the input has one channel',
           'flags may come in any order, before the density'],
    messages=[SEED, CH.replace('(below', '(used while the input has one channel; below')],
    multichannel=['Multichannel: as many channels as the density input, or "ch" '
                  'channels when that input has one channel.'],
    errors=['"[dust2~]: improper flag (NAME)" - an unknown flag',
            '"[dust2~]: -seed needs a seed value"',
            '"[dust2~]: -ch needs a channel number value"'])

obj(name='lfnoise~', family='random',
    desc='low-frequency noise: new random values at a rate, held or interpolated',
    box='lfnoise~ 4 1',
    example='\n'.join(['m0 msg 20 0 interp 0', 'm1 msg 95 0 interp 1', 'm2 msg 170 0 seed 5',
                       'a atom 20 35 6', 'o obj 20 70 {box}', 'k obj 20 105 *~ 300',
                       'p obj 20 135 +~ 500', 'q obj 20 165 osc~', 'g0 obj 20 195 *~ 0.1',
                       'd obj 20 225 dac~',
                       't text 130 105 f=24 the noise moves the pitch of a sine',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 a.0>o.0 '
                       'o.0>k.0 k.0>p.0 p.0>q.0 q.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['rate of new values in Hz (signal, or a float while nothing is connected); '
            'negative rates run backwards',
            'sync (signal or float): a sample of exactly 1 takes a new value at once'],
    outlets=['the noise, between -1 and 1'],
    args=['rate in Hz (default 0)', 'interpolation: nonzero glides linearly from value '
          'to value (default 0: held steps)'],
    flags=['-seed <float>: fixed seed (before the numbers)'],
    messages=['interp <float> - nonzero (after truncation) glides, 0 holds', SEED +
              '; the output starts again from two fresh values'],
    notes=['The output goes from the older of the last two values to the newer one. '
           'Single-channel object.'],
    errors=['"[lfnoise~]: improper flag (NAME)"', '"[lfnoise~]: -seed needs a seed value"'])


def randhold(name, desc, what, box):
    obj(name=name, family='random', desc=desc, box=box,
        example='\n'.join(['m0 msg 20 0 bang', 'm1 msg 70 0 seed 2', 's obj 20 35 osc~ 2',
                           'a1 atom 130 35 5', 'a2 atom 190 35 5', 'o obj 20 70 {box}',
                           'e obj 20 110 snapshot~', 'kt msg 200 75 1', 'ks msg 230 75 0',
                           'k obj 200 110 metro 100', 'n atom 20 145 8',
                           't text 110 145 f=24 a new value at each sign change of the 2 Hz sine',
                           '> m0.0>o.0 m1.0>o.0 s.0>o.0 a1.0>o.1 a2.0>o.2 o.0>e.0 kt.0>k.0 '
                           'ks.0>k.0 k.0>e.0 e.0>n.0']),
        dsp=True,
        inlets=['trigger signal (signal only): a new value on every change of sign '
                '(rising past 0 or falling below 0); bang: a new value on every channel '
                'at the start of the next block',
                'minimum (signal or float; its first channel is used)',
                'maximum (signal or float; its first channel is used)'],
        outlets=[what],
        args=['minimum (default 0, truncated to an integer)',
              'maximum (default 1, truncated to an integer)'],
        flags=[SEED_FLAG, '-ch <float>: number of channels when the trigger has one '
               'channel', 'flags come before the numbers'],
        messages=['bang - draw a new value on every channel at the next block', SEED,
                  CH.replace('(below', '(used while the trigger has one channel; below')],
        multichannel=['Multichannel: as many channels as the trigger input, or "ch" '
                      'channels when it has one channel; each channel holds its own '
                      'value.'],
        notes=['Minimum and maximum may come in either order; when they are equal that '
               'value comes out constantly.'],
        errors=['"[%s]: improper args" - an unknown symbol, or a flag without a value'
                % name])


randhold('rand.f~', 'sample-and-hold of random floats in a range, drawn on trigger edges',
         'the held random value, minimum <= value < maximum', 'rand.f~ -10 10')
randhold('rand.i~', 'sample-and-hold of random integers in a range, both ends included',
         'the held random integer, from the minimum to the maximum', 'rand.i~ 1 6')

# ------------------------------------------------------------ multichannel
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
    args=['number of channels N (below 2 becomes 2)', 'initial position (default 0)'],
    notes=['A position of a whole turn or more, either way, leaves the channels where '
           'they are. Each inlet and outlet carries one channel; see rotate.mc~ for one '
           'multichannel signal.'],
    errors=['"[rotate~]: cannot make N channels (at most 65536)"',
            '"[rotate~]: no memory for N channels"',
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
