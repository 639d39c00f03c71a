"""Help texts of the chaotic map generators. Read by scripts/make-help.py."""
from help_common import obj, chain, ranges, arg_note  # noqa: F401

FREQ_IN = ('frequency in Hz: how many times per second the map is iterated, at most '
           'once per sample (signal, or a float while nothing is connected); negative '
           'frequencies run the clock downward, 0 freezes the output')
ONE_FLOAT = ('<float> or a list of one float - sets the frequency while no signal is '
             'connected')
CLOCK = ('The map is iterated |frequency| times per second, never more than once per '
         'sample, and the output is held between iterations. With a frequency argument '
         'of 0 or more the first sample already iterates. State and coefficients persist '
         'across DSP restarts.')
SR2 = 'frequency in Hz (default: half the sample rate)'


def chaos(name, desc, box, args, messages, notes, errors=(), msgs=(), n_in=1, n_out=1,
          inlets=None, outlets=None, reading=None):
    obj(name=name, family='oscillators', desc=desc, box=box,
        example=chain(box, n_in=n_in, n_out=n_out, src=None, atoms=(0,), msgs=msgs),
        dsp=True,
        inlets=inlets or [FREQ_IN],
        outlets=outlets or ['the map\'s output'],
        args=list(args) + ([arg_note(reading)] if reading else []),
        messages=list(messages),
        notes=[CLOCK] + list(notes),
        errors=list(errors))


ALL_FLOATS = 'every argument must be a number; numbers beyond the last are ignored'
FRONT = 'numbers are read from the front; the first argument that is not a number ends them'

chaos('fbsine2~', 'feedback sine map: x = sin(im y + fb x), y = (a y + c) mod 2 pi', 'fbsine2~ 4000',
      [SR2, 'im (default 1)', 'fb, the feedback on x (default 0.1)', 'a (default 1.1)',
       'c (default 0.5)', 'x (default 0.1)', 'y (default 0.1)'],
      [ONE_FLOAT, 'coeffs <im> <fb> <a> <c> - up to four coefficients in this order',
       'list <x> <y> - sets the state', 'clear - x and y to 0'],
      ['The output is x, held between iterations.'],
      ['"[fbsine2~]: arguments needs to only contain floats" - a creation argument was '
       'not a number; no object',
       '"fbsine2~: \'coeffs\' needs a maximum of 4 floats as arguments" - nothing changes',
       '"fbsine2~: \'coeffs\' arguments needs to only contain floats" - the values before '
       'the bad atom are set',
       '"fbsine2~: list size needs to be = 2"',
       '"fbsine2~: list needs to only contain floats" - the values before the bad atom '
       'are set'],
      msgs=('coeffs 1.3 0.4 1.05 0.3', 'list 0.1 0.1', 'clear'), reading=ALL_FLOATS)

chaos('lorenz~', 'Lorenz system, one Runge-Kutta step per iteration, output interpolated',
      'lorenz~ 2000',
      [SR2, 'sigma (default 10)', 'beta (default 2.667) - before rho here, after it in '
       '"coeffs"', 'rho (default 28)', 'step size h (default 0.05)', 'x (default 0.1)',
       'y (default 0)', 'z (default 0)'],
      [ONE_FLOAT, 'coeffs <sigma> <rho> <beta> <h> - up to four values in this order',
       'list <x> <y> [<z>] - sets the state; z is kept when only two are given',
       'clear - x, y and z to 0: the origin is a fixed point, so the output settles at 0; '
       'a list (list 0.1 0 0 in the example) starts it again'],
      ['One fourth-order Runge-Kutta step of size h per iteration. The output glides '
       'linearly from the x before the step to the x after it and is scaled by 0.04.'],
      ['"lorenz~: arguments needs to only contain floats" - no object',
       '"lorenz~: \'coeffs\' needs a maximum of 4 floats as arguments" - nothing changes',
       '"lorenz~: \'coeffs\' arguments needs to only contain floats" - the values before '
       'the bad atom are set',
       '"[lorenz~]: list size needs to be <= 3"',
       '"lorenz~: list needs to only contain floats"'],
      msgs=('coeffs 10 28 2.667 0.02', 'list 0.1 0 0', 'clear'), reading=ALL_FLOATS)

chaos('henon~', 'Henon map, x = 1 - a x^2 + b xprev, output one value behind', 'henon~ 3000',
      [SR2, 'a (default 1.4)', 'b (default 0.3)', 'x (default 0)', 'previous x (default 0)'],
      [ONE_FLOAT, 'coeffs <a> <b> - missing values are 0',
       'list <x> <previous x> - sets the state; a non-number is skipped with an error'],
      ['The newest value is rounded to single precision. Beyond -1.5 .. 1.5 the map '
       'resets to 0. The output always runs one value behind the newest one.'],
      ['"henon~: list size needs to be = 2"', '"henon~: list needs to only contain floats"'],
      msgs=('coeffs 1.4 0.3', 'coeffs 2 0.3', 'list 0 0'), reading=FRONT)

chaos('ikeda~', 'Ikeda map with x and y on two outlets', 'ikeda~ 3000',
      [SR2, 'u (default 0.75)', 'x (default 0)', 'y (default 0)'],
      [ONE_FLOAT, 'u <float> - sets u (missing: 0)', 'list <x> <y> - sets the state; '
       'a non-number is skipped with an error', 'clear - x and y to 0'],
      ['t = 0.4 - 6 / (1 + x^2 + y^2); x = 1 + u (x cos t - y sin t); y = u (x sin t + '
       'y cos t) with the new x. Both outlets carry the same iteration.'],
      ['"ikeda~: list size needs to be = 2"', '"ikeda~: list needs to only contain floats"'],
      msgs=('u 0.9', 'u 0.75', 'clear'), n_out=2,
      outlets=['x', 'y'], reading=FRONT)

chaos('latoocarfian~', 'Latoocarfian map: x = sin(b y) + c sin(b x), y = sin(a x) + d sin(a y)',
      'latoocarfian~ 3000',
      [SR2, 'a (default 1)', 'b (default 3)', 'c (default 0.5)', 'd (default 0.5)',
       'x (default 0.5)', 'y (default 0.5)'],
      [ONE_FLOAT, 'coeffs <a> <b> <c> <d> - exactly four; a non-number is skipped with an '
       'error', 'list <x> <y> - sets the state'],
      ['The output is x, held between iterations.'],
      ['"latoocarfian~: arguments needs to only contain floats" - no object',
       '"latoocarfian~: \'coeffs\' needs a list of 4 floats as arguments"',
       '"latoocarfian~: \'coeffs\' arguments needs to only contain floats"',
       '"latoocarfian~: list size needs to be = 2"',
       '"latoocarfian~: list needs to only contain floats"'],
      msgs=('coeffs -0.97 2.88 0.77 0.74', 'list 0.1 0.2'), reading=ALL_FLOATS)

obj(name='logistic~', family='oscillators',
    desc='logistic map x = r x (1 - x) with r = 3 + p from a signal, output 2x - 1',
    box='logistic~ 3000 0.9',
    example=chain('logistic~ 3000 0.9', n_in=2, src=None, atoms=(0, 1)),
    dsp=True,
    inlets=[FREQ_IN, 'parameter p (signal, or a float while nothing is connected): r = 3 '
            '+ p, p held to 0 .. 1'],
    outlets=['2x - 1, held between iterations'],
    args=['frequency in Hz (default 0: one iteration, then the value holds)',
          'parameter p (default 0.5)', arg_note(FRONT)],
    messages=[],
    notes=[CLOCK, 'x starts at 0.5. Without arguments the output is 0.75 for ever.'])

chaos('standard~', 'standard (Chirikov) map, output (x - pi) / pi', 'standard~ 3000',
      [SR2, 'k (default 1)', 'x (default 0.5)', 'y (default 0)',
       arg_note('each argument that is a number sets its value; a symbol keeps that '
                'position\'s default')],
      [ONE_FLOAT, 'k <float> - sets k (missing: 0)', 'list <x> [<y>] - sets the state; a '
       'non-number is skipped with an error'],
      ['y = (y + k sin x) mod 2 pi; x = (x + y) mod 2 pi, kept in 0 .. 2 pi.'],
      ['"standard~: list size needs to be = 2" - more than two atoms',
       '"standard~: list needs to only contain floats"'],
      msgs=('k 0.97', 'k 3', 'list 0.5 0'))

chaos('quad~', 'general quadratic map x = a x^2 + b x + c', 'quad~ 3000',
      [SR2, 'a (default 1)', 'b (default -1)', 'c (default -0.75)', 'x (default 0)'],
      [ONE_FLOAT, 'list <a> <b> <c> <x> - the numbers set a, b, c and x in this order (as '
       'many as given; more are ignored); a non-number is skipped with an error'],
      ['The output is x, held between iterations. Unstable settings run off to infinity '
       '(or NaN) and stay there until a list sets x again.'],
      ['"quad~: list needs to only contain floats"'],
      msgs=('list 1 -1 -0.75', 'list -1 0.5 0.3 0.1'), reading=FRONT)

chaos('lincong~', 'linear congruential map x = (a x + c) mod m, output 2x/m - 1', 'lincong~ 3000',
      [SR2, 'a (default 1.1)', 'c (default 0.13)', 'm (default 1)', 'x (default 0)'],
      [ONE_FLOAT, 'list <a> <c> <m> <x> - the numbers set a, c, m and x in this order; a '
       'non-number is skipped with an error'],
      ['A modulus of 0 makes x NaN until a list sets it again.'],
      ['"lincong~: list needs to only contain floats"'],
      msgs=('list 1.1 0.13 1 0', 'list 3.1 0.7 2.5 0.4'), reading=FRONT)

obj(name='crackle~', family='oscillators',
    desc='"crackle" difference equation y = |k y1 - y2 - 0.05|, one step per sample',
    box='crackle~ 0.5',
    example=chain('crackle~ 0.5', src=None, atoms=(0,), msgs=('clear', '0.9', '0.99')),
    dsp=True,
    inlets=['parameter p (signal, or a float while nothing is connected): k = 1 + p, p '
            'held to 0 .. 1'],
    outlets=['the equation\'s output'],
    args=['parameter p (default 0.5); only the first argument is read, and only if it '
          'is a number'],
    messages=['clear - both previous outputs to 0'],
    notes=['Steps every sample. Both previous outputs start at 0, so the first output is '
           '0.05. Near p = 1 it crackles; p above 1 acts as 1.'])

obj(name='gray~', family='oscillators',
    desc='Gray-code noise: one random bit of a 32-bit register flipped per sample',
    box='gray~ -ch 2',
    example=chain('gray~ -ch 2', src=None, n_out=1, msgs=('seed 7', 'seed', 'ch 1', 'ch 2')),
    dsp=True,
    inlets=['messages only'],
    outlets=['the register read as a signed number, in -1 .. 1, on 1 to 1024 channels'],
    args=[],
    flags=['-seed <float>: fixed seed (the same seed gives the same sequence); every '
           'existing register is set from the seeded generator',
           '-ch <float>: number of channels, 1 to 1024 (held there quietly); added '
           'registers start at 0',
           'flags come in any order; reading stops at the first atom that is not a symbol'],
    messages=['seed ... - restarts the generator (a number fixes the seed) and sets every '
              'register from it',
              'ch <float> - number of channels (1 to 1024, truncated); the DSP graph is '
              'rebuilt'],
    multichannel=['Multichannel: the outlet carries "ch" channels, each with its own '
                  'register; all draw from one generator.'],
    errors=['"[gray~]: improper flag (NAME)" - an unknown flag; no object',
            '"[gray~]: -seed needs a seed value"', '"[gray~]: -ch needs a channel number '
            'value"'])
ranges({
    'fbsine2~': {'a0': (0, 48000)}, 'lorenz~': {'a0': (0, 48000)},
    'henon~': {'a0': (0, 48000)}, 'ikeda~': {'a0': (0, 48000)},
    'latoocarfian~': {'a0': (0, 48000)}, 'logistic~': {'a0': (0, 48000), 'a1': (0, 1)},
    'standard~': {'a0': (0, 48000)}, 'quad~': {'a0': (0, 48000)},
    'lincong~': {'a0': (0, 48000)}, 'crackle~': {'a0': (0, 1)}})
