"""Help texts of the random family. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, ranges  # noqa: F401


SEED = ('seed <float> - restarts the generator from that seed (the same seed gives the '
        'same sequence again); without a number it restarts from this instance\'s own '
        'seed, the one it has when created without -seed')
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
                           'e obj 20 110 snapshot~', 'lb obj 280 75 loadbang',
                           'kt msg 200 75 1', 'ks msg 230 75 0',
                           'k obj 200 110 metro 100', 'n atom 20 145 8',
                           't text 110 145 f=24 a new value at each sign change of the 2 Hz sine',
                           '> m0.0>o.0 m1.0>o.0 s.0>o.0 a1.0>o.1 a2.0>o.2 o.0>e.0 kt.0>k.0 '
                           'ks.0>k.0 lb.0>k.0 k.0>e.0 e.0>n.0']),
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
ranges({
    'lfnoise~': {'a': (-100, 100)}, 'rand.f~': {'a1': (-100, 100), 'a2': (-100, 100)},
    'rand.i~': {'a1': (-100, 100), 'a2': (-100, 100)}, 'chance~': {'a1': (0, 100)}})
