"""Help texts of the random control objects. Read by scripts/make-help.py."""
from help_common import obj, chain, control  # noqa: F401

SEED = ('seed <float> - restarts the generator from that seed (the same seed gives the '
        'same sequence again); without a number it restarts from this instance\'s own '
        'seed, the one it has when created without -seed')
SEED_FLAG = ('-seed <float>: fixed seed, so the sequence repeats each time the patch '
             'opens; without it every instance gets its own sequence')
CLICK = 'Click the messages and watch the console.'


def rand_range(name, desc, box, what, notes):
    obj(name=name, family='random', desc=desc, box=box,
        example=control(box, ['bang', 'n 4', 'n 1', 'seed 3', ('-5', 1), ('5', 2)], 1,
                        n_in=3, prints=[name]),
        inlets=['bang: draw', 'minimum (float)', 'maximum (float)'],
        outlets=[what + ': a float, or a list of n values'],
        args=['minimum (default 0)', 'maximum (default 1)',
              'numbers come in pairs: a third number starts a new pair'],
        flags=[SEED_FLAG, '-n <float>: values per bang (below 1 means 1; at most 65536)',
               'flags may come anywhere'],
        messages=['bang - draws', 'n <float> - values per bang (below 1 means 1, '
                  'fractions are cut; at most 65536)', SEED],
        notes=list(notes) + [CLICK],
        errors=['"[%s]: improper args" - an unknown symbol, or a flag without its value' % name])


rand_range('rand.f', 'random floats in a range on bang', 'rand.f 0 10', 'random floats',
           ['Values are uniform in min .. max, max excluded; a minimum above the maximum '
            'is taken the other way round; equal ends give that value.'])

rand_range('rand.i', 'random integers in a range, both ends included, on bang', 'rand.i 1 6',
           'random integers',
           ['Both ends are cut to integers (toward zero) and ordered; every integer from '
            'the lower to the upper end is equally likely.'])

obj(name='rand.u', family='random',
    desc='random integers 0 .. size-1 without repetition until all have come out',
    box='rand.u 4',
    example=control('rand.u 4', ['bang', 'clear', 'seed 1', ('6', 1)], 2, n_in=2,
                    prints=['value', 'cycle-end']),
    inlets=['bang: draw', 'size (a float here is the "size" message)'],
    outlets=['the value', 'bang after the last value of a cycle; then every value is '
             'available again'],
    args=['size (default 1; below 1 means 1, fractions are cut; at most 65536)',
          'what follows the size is ignored'],
    flags=[SEED_FLAG + '; -seed pairs come before the size'],
    messages=['bang - the next value', 'size <float> - a new size; when it changes a new '
              'cycle starts', 'clear - a new cycle: every value available again', SEED],
    notes=[CLICK],
    errors=['"[rand.u] improper args" (a plain console line) - a symbol other than -seed, '
            'or -seed without a number; no object'])

obj(name='rand.hist', family='random',
    desc='random index drawn with the weights of a histogram, optionally without repetition',
    box='rand.hist 0 1 3',
    example=control('rand.hist 0 1 3', ['bang', 'unrepeat 1', 'unrepeat 0', 'set 0 2',
                                         'inc 1', 'eq 1', 'list 1 1 1 5', 'clear'], 2,
                    prints=['index', 'cycle-end']),
    inlets=['bang: draw; a list of weights replaces the histogram; messages'],
    outlets=['the index, from 0', 'bang when a no-repeat cycle is exhausted'],
    args=['weights, one per index (cut to integers, negative ones 0; a symbol counts as '
          '0); their number is the size'],
    flags=[SEED_FLAG, '-size <float>: number of indices when no weights are given '
           '(default 128; at most 65536)', '-eq <float>: the weight of every index when '
           'no weights are given (default 0)', '-u: no-repeat mode',
           'flags come before the weights, in any order'],
    messages=['bang - draws an index', 'list - new weights (and size)',
              'set <index> <weight> - one weight', 'inc <index> / dec <index> - one '
              'weight up or down by 1 (not below 0)', 'eq <weight> - every weight',
              'clear - every weight 0', 'size <float> - a new size; when it changes all '
              'weights become 0', 'unrepeat <float> - nonzero: no-repeat mode (each index '
              'comes out exactly weight times per cycle, in random order); 0: plain draws',
              'restart - a new no-repeat cycle', SEED],
    notes=['Index i comes out with probability weight i / sum of weights. In no-repeat '
           'mode a change of the weights starts a new cycle. ' + CLICK],
    errors=['"[rand.hist]: probabilities are null" - every (remaining) weight is 0',
            '"[rand.hist]: N not available" - an index outside 0 .. size-1',
            '"[rand.hist] improper args" - an unknown flag, or a flag without its number; '
            'no object', 'all three are plain console lines'])

obj(name='chance', family='random',
    desc='on bang, a bang on one outlet chosen at random by percentage or weights',
    box='chance 25',
    example=control('chance 25', ['bang', ('75', 1), ('25', 1), 'seed 2'], 2, n_in=2,
                    prints=['left', 'right']),
    inlets=['bang: choose; a list sets new weights (weighted mode only)',
            'two-way mode only: the percentage of bangs that go left (float)'],
    outlets=['two-way mode: left, with the percentage\'s probability',
             'two-way mode: right, otherwise; with weights there is one outlet per weight'],
    args=['none: two-way, 50 %', 'one number: two-way with that percentage (held to '
          '0 .. 100)', 'two or more numbers: weights, one outlet each (at most 4096)'],
    flags=[SEED_FLAG + ' (before the weights); with nothing after it the two-way mode at '
           '50 %'],
    messages=['bang - one bang out', 'list <w1> <w2> ... - new weights in the weighted '
              'mode; weights past the list keep their place', SEED],
    notes=['With weights each outlet fires with its weight\'s share of the total; all '
           'weights 0 give nothing. ' + CLICK],
    errors=['"[chance]: takes only floats as arguments" - a single symbol; no object',
            '"[chance]: improper args" - a symbol among the weights; no object'])

obj(name='chance~', family='random',
    desc='passes every impulse of a signal to one outlet chosen at random',
    box='chance~ 50',
    example=chain('chance~ 50', n_in=2, n_out=2, src='dust~ 8', atoms=(1,), labels={1: 'percent'},
                  msgs=('seed 4',)),
    dsp=True,
    inlets=['signal (no float is turned into a signal here): each impulse - the first '
            'non-zero sample after a zero - goes to one outlet with its height',
            'two outlets only: the percentage of impulses that go left (float)'],
    outlets=['two outlets: left, with the percentage\'s probability',
             'two outlets: right, otherwise; with weights there is one outlet per weight'],
    args=['none: two outlets, 50 %', 'one: two outlets with that percentage',
          'two or more: weights (a symbol counts as 0), one outlet each (at most 4096)'],
    flags=[SEED_FLAG + ' (the first two atoms)'],
    messages=['list <w1> <w2> ... - new weights (with three or more outlets); weights '
              'past the list keep their place', SEED],
    notes=['The rest of a run of non-zero samples is not passed on: a constant signal '
           'passes only its first sample. Works with any block size.'])
