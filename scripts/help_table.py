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


MISMATCH = ('carry one channel (shared by all channels) or as many channels as the left '
            'input; any other count silences the outlet with the channel sizes mismatch '
            'error at each DSP build')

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
          'reading stops quietly at the first argument that is not a number'],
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

# ---------------------------------------------------------------- messages


def control(box, msgs, n_out, n_in=1, prints=None, extra='', extra_conns=''):
    """A control example: message boxes in rows (each to inlet 0 or a given
    inlet), the object, a [print] under every outlet."""
    lines, conns = [], []
    x, y = 20, 0
    for i, m in enumerate(msgs):
        text, inl = (m, 0) if isinstance(m, str) else m
        w = len(text) * 7 + 20
        if x + w > 330:
            x, y = 20, y + 30
        lines.append('m%d msg %d %d %s' % (i, x, y, text))
        conns.append('m%d.0>o.%d' % (i, inl))
        x += w + 8
    oy = y + 60
    lines.append('o obj 20 %d {box}' % oy)
    names = prints or ['out%d' % (k + 1) for k in range(n_out)]
    px = 20
    for k in range(n_out):
        lines.append('p%d obj %d %d print %s' % (k, px, oy + 40 + 30 * (k % 2), names[k]))
        conns.append('o.%d>p%d.0' % (k, k))
        px += max(len('print ' + names[k]) * 7 + 14, 70)
    return '\n'.join(lines) + '\n' + extra + '\n> ' + ' '.join(conns) + ' ' + extra_conns


CLICK = 'Click the messages and watch the console.'

obj(name='route2', family='messages',
    desc='routes a message by its first element and sends the rest',
    box='route2 foo 7',
    example=control('route2 foo 7', ['foo', 'foo 1 2', 'foo bar', '7 seven', 'baz 1',
                                     'bang'], 3,
                    prints=['foo', 'seven', 'rejected']),
    inlets=['any message: its first element (the selector of an anything message) is '
            'compared with the keys'],
    outlets=['one outlet per key, in argument order: the message without its key - a '
             'bang for the key alone, a float or symbol for one more element, a list for '
             'more', 'last outlet: unmatched messages, whole, in list form (an anything '
             'message arrives with its selector as the first element), bang as bang'],
    args=['keys: any number of floats and symbols (default: one float key 0)'],
    notes=['Float keys compare exactly; a symbol element reads as 0, so a key 0 also '
           'takes messages that begin with a symbol. The first matching key wins. '
           + CLICK])

obj(name='routeall', family='messages',
    desc='routes a message by the element at a position and passes it unchanged',
    box='routeall foo 2',
    example=control('routeall foo 2', ['foo 1 2', 'bar 2 3', '1 2 3', '2 1', ('0', 1),
                                       ('1', 1)], 3,
                    prints=['foo', 'two', 'rejected']),
    inlets=['any message', 'position of the element to compare, from 0 (float, '
            'truncated, negative counts as 0)'],
    outlets=['one outlet per key: the whole message, unchanged',
             'last outlet: messages without a match, or shorter than the position'],
    args=['keys: any number of floats and symbols (default: one float key 0)'],
    notes=['At position 0 a key "list" takes every list and float, "bang" takes bangs '
           'and "symbol" takes symbol messages. In an anything message position 0 is '
           'the selector and position 1 its first argument. ' + CLICK])

obj(name='routetype', family='messages', desc='routes each message by its type',
    box='routetype f s l',
    example=control('routetype f s l', ['bang', '5', 'symbol x', '1 2', 'foo 1', 'list 7'],
                    4, prints=['float', 'symbol', 'list', 'rejected']),
    inlets=['any message'],
    outlets=['one outlet per type name, in argument order',
             'last outlet: messages of other types (only with five or fewer arguments)'],
    args=['type names: "f" or "float", "b" or "bang", "s" or "symbol", "l" or "list", '
          '"a" or "anything", "p" or "pointer" (default: none, everything is rejected)'],
    notes=['A list is typed by its length: empty is a bang, one element takes that '
           'element\'s type, two or more is a list. A type named twice uses its later '
           'outlet. ' + CLICK],
    errors=['"[routetype]: improper args" - an argument that is not a type name'])

obj(name='router', family='messages',
    desc='sends every message out of the outlet chosen by a number',
    box='router 3 0',
    example=control('router 3 0', ['hello', '1 2 3', 'bang', ('0', 1), ('1', 1), ('2', 1),
                                   ('3', 1)], 3),
    inlets=['any message, passed on unchanged', 'outlet number from 0 (float, truncated)'],
    outlets=['outlets 0 to n-1 from the left'],
    args=['number of outlets n (default 2; held between 2 and 512)',
          'initial outlet number (default 0)'],
    notes=['A number below 0 or not below n drops the messages. Changing the number '
           'never sends anything. ' + CLICK])

obj(name='selector', family='messages',
    desc='passes messages from the one inlet chosen by a number and blocks the others',
    box='selector 3 0',
    example=control('selector 3 0', ['a', ('b', 1), ('c', 2), ('0', 3), ('1', 3),
                                     ('2', 3), ('5', 3)], 1, prints=['passed']),
    inlets=['input 0 (any message)', 'further inlets: inputs 1 to n-1 (any message)',
            'rightmost inlet: the selected input, from 0 (float, truncated); other '
            'messages there are ignored'],
    outlets=['the messages of the selected input, unchanged'],
    args=['number of inputs n (default 2; held between 2 and 512)',
          'selected input (default 0)'],
    notes=['A number outside 0 to n-1 blocks every input. ' + CLICK])

obj(name='separate', family='messages',
    desc='cuts a symbol into a list at a separator, or into characters',
    box='separate /',
    example=control('separate /', ['symbol a/b/12', 'symbol //x//', ('symbol -', 1),
                                   ('symbol empty', 1), 'symbol a-1-b'], 1,
                    prints=['pieces']),
    inlets=['symbol to cut (an anything message cuts its selector, its arguments are '
            'ignored)', 'new separator (symbol), "empty" for none'],
    outlets=['the pieces as one list, in order'],
    args=['separator: a symbol, a float (written out as text) or "empty" for none '
          '(default: a space)'],
    notes=['Empty pieces are dropped. Pieces that read as numbers become floats ("12", '
           '"-3.5", "1e3" - but not "0x10"). Without a separator the symbol is cut into '
           'its (UTF-8) characters. The empty symbol sends a bang; a symbol made only of '
           'separators sends nothing. ' + CLICK],
    errors=['"[separate] needs a symbol input" - a float at the left inlet'])

obj(name='break', family='messages',
    desc='cuts a message into several at every element that begins with a delimiter',
    box='break /',
    example=control('break /', ['a b / d e /x f', 'list / d', 'foo 1 /bar 2',
                                'symbol /x', '5'], 1, prints=['piece']),
    inlets=['any message'],
    outlets=['the pieces in order: first the selector with the elements before the '
             'first delimiter (nothing for a list without them), then one message per '
             'delimiter element, with that element as selector'],
    args=['delimiter (symbol; default: none, every message passes unchanged)'],
    notes=['An element begins a new piece when its name starts with the delimiter, so '
           'with "/" the element "/abc" also cuts. Floats pass unchanged; a symbol that '
           'begins with the delimiter becomes a message of that selector. ' + CLICK])

obj(name='symbol2any', family='messages',
    desc='reads a symbol as the text of a message and sends that message',
    box='symbol2any',
    example=control('symbol2any', ['symbol set 1 2', 'symbol 5', 'symbol 5 6', 'symbol abc',
                                   'bang'], 1, prints=['message']),
    inlets=['symbol: its text, cut at spaces, is sent as a message; bang: the last '
            'message again'],
    outlets=['the message: a float, a list when it begins with a number, otherwise the '
             'first word as selector'],
    args=[],
    notes=['The empty symbol sends a bang, and so does a bang before any symbol. ' + CLICK])

# -------------------------------------------------------------------- midi

CHAN = ('channel to listen to, from 1 (float; 0 or below: all channels). Ports count '
        'on: channels 17 to 32 are the second port')
EXT = ('ext <float> - nonzero: external mode, host MIDI and lists are ignored and only '
       'raw bytes at the left inlet count; 0: both')
RAW = ('A float at the left inlet is one raw MIDI byte (status bytes of other kinds '
       'reset the parser)')


def midi(name, desc, box, bytes_msg, outs, prints, inlets, args, flags, notes=(), errors=()):
    obj(name=name, family='midi', desc=desc, box=box,
        example=control(box, [bytes_msg, 'ext 1', 'ext 0'], len(outs), n_in=len(inlets),
                        prints=prints)
        + ' ',
        inlets=inlets, outlets=outs, args=args, flags=flags,
        messages=[EXT],
        notes=['Listens to the host\'s MIDI input for its whole life. ' + RAW + '. '
               'Outlets fire right to left. The message box sends raw bytes.']
        + list(notes),
        errors=list(errors))


midi('note.in', 'note-on and note-off input, from the host or raw bytes', 'note.in',
     '144, 60, 100, 128, 60, 40',
     ['note list (note velocity), a note-off giving (note 0), with -both (note velocity '
      '0) and (note 0 release)', 'channel'],
     ['note', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-rel: note-offs go with their release velocity to an extra middle outlet',
      '-both: one outlet, (note velocity 0) for note-on and (note 0 release) for '
      'note-off', '-ext: start in external mode',
      'flags come before the number'],
     notes=['Running status works: further pairs of data bytes make more notes.'],
     errors=['"[note.in]: improper args" - a symbol other than the flags, or a flag '
             'after the number'])

midi('ctl.in', 'control-change input, from the host or raw bytes', 'ctl.in',
     '176, 7, 100', ['value', 'controller number', 'channel'],
     ['value', 'controller', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"',
      'controller number to listen to (float; 0 or below: all controllers on the host '
      'path, see notes for raw bytes)', CHAN],
     ['controller number (clipped to 0..127; default 0: all)',
      'channel (default 0: all)'],
     ['-ext: start in external mode (first argument)'],
     notes=['With raw bytes and a channel set, a controller number of 0 or more passes '
            'only that controller and a negative one passes all. No running status.'])

midi('bend.in', 'pitch-bend input, from the host or raw bytes', 'bend.in',
     '224, 0, 64', ['bend, -1 to 1 (8192 is 0), or 0 to 16383 with -raw', 'channel'],
     ['bend', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-raw: the 14-bit value 0 to 16383 instead of -1 to 1',
      '-ext: start in external mode', 'flags come before the number'],
     errors=['"[bend.in]: improper args" - a symbol other than the flags, or a flag '
             'after the number'])

midi('pgm.in', 'program-change input, from the host or raw bytes', 'pgm.in',
     '193, 5', ['program number (from the host numbered as the host delivers it, from '
                   'raw bytes 0 to 127)', 'channel'],
     ['program', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-ext: start in external mode (first argument)'])

midi('touch.in', 'channel-aftertouch input, from the host or raw bytes', 'touch.in',
     '208, 30, 31', ['pressure', 'channel'], ['pressure', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-ext: start in external mode (first argument)'],
     notes=['With raw bytes on the channel listened to, only the pressure is sent.'])

midi('ptouch.in', 'polyphonic-aftertouch input, from the host or raw bytes', 'ptouch.in',
     '160, 60, 20', ['list (key pressure)', 'channel'], ['key', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-ext: start in external mode (first argument)'])

# ---------------------------------------------------------------- analysis

WINDOW = ['window length in samples (default 1024; below 1 means 1024)',
          'period in samples between reports (default half the window; kept above a '
          '32nd of the window, rounded up to whole blocks when DSP starts)']
WINDOW_MSG = ('set <window> <period> - new window and period (same rules; each at least '
              'one block); the measurement starts over')

obj(name='rms~', family='analysis', desc='windowed RMS level of a signal, as a float in dB or linear',
    box='rms~ 1024 512',
    example='\n'.join(['m0 msg 100 0 lin 1', 'm1 msg 170 0 lin 0', 'a atom 20 0 5',
                       's obj 20 40 osc~ 440', 'k obj 20 75 *~ 1', 'ka atom 100 40 5',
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
    example='\n'.join(['a atom 20 0 5', 's obj 20 35 osc~ 440', 'k obj 20 70 *~ 1',
                       'ka atom 100 35 5', 'o obj 20 105 {box}', 'n atom 20 145 8',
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

# --------------------------------------------------------------- smoothing

SMOOTH_MC = ['Multichannel: the output has as many channels as the left input, each '
             'smoothed on its own. The time/limit inputs ' + MISMATCH + '.']


def smooth(name, desc, box, n_in, msgs, inlets, args, messages, notes, flags=(),
           errors=()):
    ex = '\n'.join(['m0 msg 20 0 0', 'm1 msg 55 0 1'] +
                   ['x%d msg %d 0 %s' % (i, 90 + 70 * i, m) for i, m in enumerate(msgs)] +
                   ['a%d atom %d 35 6' % (k, inlet_x(20, box, n_in, k) + (40 if k == 1 else 0))
                    for k in range(1, n_in)] +
                   ['o obj 20 70 {box}', 'k obj 20 105 *~ 400', 'p obj 20 135 +~ 300',
                    'q obj 20 165 osc~', 'g0 obj 20 195 *~ 0.1', 'd obj 20 225 dac~',
                    't text 120 135 f=26 the smoothed value moves the pitch of a sine',
                    '> m0.0>o.0 m1.0>o.0 ' + ' '.join('x%d.0>o.0' % i for i in range(len(msgs)))
                    + ' ' + ' '.join('a%d.0>o.%d' % (k, k) for k in range(1, n_in))
                    + ' o.0>k.0 k.0>p.0 p.0>q.0 q.0>g0.0 g0.0>d.0 g0.0>d.1'])
    obj(name=name, family='smoothing', desc=desc, box=box, example=ex, dsp=True,
        inlets=inlets, outlets=['the smoothed signal'], args=args, flags=list(flags),
        messages=messages, notes=notes, multichannel=SMOOTH_MC,
        errors=['"[%s]: channel sizes mismatch"' % name] + list(errors))


smooth('glide~', 'glides to each new input value in a set time, straight or curved',
       'glide~ 300', 2, ['exp 3', 'exp 1', 'reset'],
       ['target (signal, or a float while nothing is connected)',
        'glide time in ms (signal or float); 0 follows the input at once'],
       ['glide time in ms (default 0; when several numbers are given the last counts)'],
       ['exp <float> - exponent of the curve: 1 straight, above 1 slow start and fast '
        'end on rises (mirrored on falls), negative the concave curves',
        'reset - every channel jumps to its input at the next sample'],
       ['A glide of N samples\' time takes N + 1 steps and lands exactly on the target; '
        'a new target during a glide starts from where the output is.'],
       flags=['-exp <float>: exponent (default 1), before the time'],
       errors=['"[glide~]: improper args" - an unknown symbol, -exp without a value, or '
               'a flag right after a number'])

smooth('slew~', 'limits the rate of change of a signal', 'slew~ 2', 2, ['set 0'],
       ['input (signal, or a float while nothing is connected)',
        'limit in units per second (signal or float); 0 freezes the output, a negative '
        'limit lets the input through'],
       ['limit (default 0)'],
       ['set <f1 f2 ...> - jumps the output of channel 1, 2, ... to these values'],
       ['The output moves toward the input by at most limit / sample rate per sample.'])

smooth('slew2~', 'limits the rate of change of a signal, separately up and down',
       'slew2~ 4 0.5', 3, ['set 0'],
       ['input (signal, or a float while nothing is connected)',
        'rise limit in units per second (signal or float)',
        'fall limit in units per second (signal or float)'],
       ['rise limit (default 0)', 'fall limit (default 0)'],
       ['set <f1 f2 ...> - jumps the output of channel 1, 2, ... to these values'],
       ['A limit of 0 freezes that direction; a negative limit lets that direction '
        'through unlimited.'])

smooth('lag~', 'one-pole exponential smoothing with a 60 dB lag time', 'lag~ 500', 2,
       ['reset'],
       ['input (signal, or a float while nothing is connected)',
        'lag time in ms (signal or float): the time a step takes to come within 60 dB '
        'of its new value; 0 or below follows at once'],
       ['lag time in ms (default 0)'],
       ['reset - every channel jumps to its input at the first sample of the next block'],
       ['After the lag time the distance to a steady input is a thousandth of the step.'])

obj(name='decay~', family='smoothing',
    desc='leaky integrator: every input or impulse decays by 60 dB in a set time',
    box='decay~ 500',
    example='\n'.join(['m0 msg 20 0 bang', 'm1 msg 70 0 0.3', 'm2 msg 110 0 clear',
                       'a atom 140 35 6', 'o obj 20 70 {box}', 's obj 120 70 osc~ 440',
                       'm obj 20 110 *~', 'g0 obj 20 145 *~ 0.2', 'd obj 20 180 dac~',
                       't text 130 110 f=22 the decay is an envelope for a sine',
                       '> m0.0>o.0 m1.0>o.0 m2.0>o.0 a.0>o.1 o.0>m.0 s.0>m.1 m.0>g0.0 '
                       'g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['signal (signal only) to integrate; a bang or a float adds an impulse',
            'decay time in ms (signal or float): time to fall by 60 dB; 0 or below passes '
            'the input unchanged'],
    outlets=['the decaying sum'],
    args=['decay time in ms (default 1000; further numbers are ignored)'],
    messages=['bang - an impulse of the stored height (1 at first) at the next block',
              '<float> - stores the height and starts an impulse',
              'clear - sets every channel\'s value to 0'],
    notes=['The impulse takes the place of channel 1\'s first input sample of the next '
           'block.'],
    multichannel=['Multichannel: the output has as many channels as the left input, '
                  'each decaying on its own. The time input must ' + MISMATCH + '.'],
    errors=['"[decay~]: channel sizes mismatch"',
            '"[decay~]: improper args" - an argument that is not a number'])

# ------------------------------------------------------------------ delays

obj(name='ffdelay~', family='delays',
    desc='feed-forward delay line with a delay time that can move at audio rate',
    box='ffdelay~ 10',
    example='\n'.join(['m0 msg 20 0 freeze 1', 'm1 msg 100 0 freeze 0', 'm2 msg 180 0 clear',
                       'm3 msg 235 0 size 500',
                       's obj 20 35 osc~ 300', 'l obj 140 35 osc~ 0.3', 'l1 obj 140 65 *~ 5',
                       'l2 obj 140 95 +~ 8', 'o obj 20 130 {box}', 'p obj 20 165 +~',
                       'g0 obj 20 200 *~ 0.1', 'd obj 20 235 dac~',
                       't text 140 165 f=24 dry + moving delay = flanger',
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
    example='\n'.join(['b msg 20 0 1, 0 80', 'm0 msg 110 0 wet 0.5', 'm1 msg 185 0 cutoff 2000',
                       'm2 msg 110 30 reson 0.8', 'm3 msg 195 30 freeze 1', 'm4 msg 275 30 freeze 0',
                       'm5 msg 275 0 clear', 'v obj 20 35 vline~', 'n obj 90 65 noise~',
                       'e obj 20 95 *~', 'a1 atom 130 100 6', 'a2 atom 200 100 6',
                       'o obj 20 130 {box}', 'g0 obj 20 170 *~ 0.2', 'd obj 20 205 dac~',
                       '> b.0>v.0 v.0>e.0 n.0>e.1 e.0>o.0 m0.0>o.0 m1.0>o.0 m2.0>o.0 m3.0>o.0 '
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
    notes=['Single-channel object. The click message makes a short noise burst.'])

obj(name='del.in~', family='delays',
    desc='writer of a named delay line, read by any number of del.out~',
    box='del.in~ $0-echo 1000',
    example='\n'.join(['m0 msg 20 0 freeze 1', 'm1 msg 100 0 freeze 0', 'm2 msg 180 0 clear',
                       'm3 msg 235 0 size 2000',
                       'b msg 20 30 1, 0 60', 'v obj 20 60 vline~', 's obj 110 60 osc~ 600',
                       'e obj 20 95 *~', 'o obj 20 130 {box}', 'r obj 190 130 del.out~ $0-echo 250',
                       'r2 obj 190 160 del.out~ $0-echo 500', 'p obj 20 200 +~',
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
    errors=['"[del.in~]: improper args"'])

obj(name='del.out~', family='delays',
    desc='reader of a named delay line, with cubic interpolation',
    box='del.out~ $0-line 300',
    example='\n'.join(['b msg 20 0 1, 0 60', 'v obj 20 30 vline~', 's obj 110 30 osc~ 800',
                       'e obj 20 65 *~', 'w obj 20 100 del.in~ $0-line 2000', 'a atom 200 100 6',
                       'o obj 200 135 {box}', 'p obj 20 170 +~', 'g0 obj 20 205 *~ 0.1',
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
