"""Help texts of the number conversions. Read by scripts/make-help.py."""
from help_common import obj, control  # noqa: F401


CLICK = 'Click the messages and watch the console.'
LIST = ('A list of two or more is converted element by element and sent as one list '
        '(a symbol element reads 0).')


def stored(name, desc, formula, example, arg):
    obj(name=name, family='math', desc=desc, box=name + ' ' + arg,
        example=control(name + ' ' + arg, example, 1, prints=[name]),
        inlets=['float: stored, converted and sent; bang: converts the stored value again; '
                'list: element by element; set <float>: store without output'],
        outlets=['the result: a float, or a list for a list'],
        args=['the stored input (default 0)'],
        notes=[formula + ' ' + LIST + ' ' + CLICK])


def plain(name, desc, formula, example):
    obj(name=name, family='math', desc=desc, box=name,
        example=control(name, example, 1, prints=[name]),
        inlets=['float: converted and sent; list: element by element; a bang does nothing'],
        outlets=['the result: a float, or a list for a list'],
        notes=[formula + ' ' + LIST + ' ' + CLICK])


stored('cents2ratio', 'an interval in cents to a frequency ratio',
       'ratio = 2 ^ (cents / 1200): 1200 gives 2, 700 about 1.4983.',
       ['1200', '-1200', '700', 'bang', 'set 100', '0 100 1200'], '0')
stored('ratio2cents', 'a frequency ratio to an interval in cents',
       'cents = 1200 log2(ratio): 2 gives 1200, 1.5 about 701.955; 0 and negative ratios '
       'give minus infinity.', ['2', '1.5', '0', 'bang', 'set 4', '1 2 4'], '0')
plain('hz2rad', 'a frequency in Hz to radians per sample',
      'radians = Hz x 2 pi / sample rate, at the current sample rate: the sample rate '
      'itself gives 2 pi.', ['440', '22050', '44100', '100 200'])
plain('rad2hz', 'radians per sample to a frequency in Hz',
      'Hz = radians x sample rate / 2 pi, at the current sample rate: pi gives half the '
      'sample rate.', ['3.14159', '0.1', '1 2'])
plain('floor', 'rounds down to an integer', '-1.5 gives -2.', ['-1.5', '2.7', '1.2 2.7'])
plain('ceil', 'rounds up to an integer', '-1.5 gives -1.', ['-1.5', '2.2', '1.2 2.7'])
plain('trunc', 'rounds toward zero to an integer', '-1.5 gives -1, 1.7 gives 1.',
      ['-1.5', '1.7', '-1.2 2.7'])
plain('rint', 'rounds to the nearest integer, halves to even',
      '2.5 gives 2, 3.5 gives 4 (under the default rounding mode).', ['2.5', '3.5', '0.5 1.5'])


def bounded(name, desc, rule, example):
    obj(name=name, family='math', desc=desc, box=name + ' 0 1',
        example=control(name + ' 0 1', example, 1, n_in=3, prints=[name]),
        inlets=['float: stored, converted and sent; bang: converts the stored value again '
                'with the current bounds; list: element by element; set <float>: store '
                'without output', 'low bound (float)', 'high bound (float)'],
        outlets=['the result: a float, or a list for a list'],
        args=['none: bounds 0 and 1; one float: bounds 0 and that float; two floats: '
              'low and high bound'],
        notes=[rule + ' Either bound may be the larger; equal bounds give the bound. ' + LIST
               + ' ' + CLICK],
        errors=['"[%s]: improper args" - a symbol or more than two arguments' % name])


bounded('wrap2', 'wraps a number into a range', 'The low bound is in the range, the high '
        'one is not: with 0 and 1, 1 gives 0, 1.25 gives 0.25 and -0.25 gives 0.75.',
        ['1.25', '-0.25', ('3', 2), 'bang', '2 5 -1'])
bounded('fold', 'folds a number back and forth into a range', 'A value beyond a bound is '
        'reflected back: with 0 and 1, 1.25 gives 0.75, -0.25 gives 0.25 and 2.25 gives 0.25.',
        ['1.25', '-0.25', '2.25', ('3', 2), 'bang'])

obj(name='quantizer', family='math', desc='rounds to multiples of a step',
    box='quantizer 0.5',
    example=control('quantizer 0.5', ['0.74', 'mode 3', '0.74', '1.2 -1.2', ('0.25', 1),
                                      'mode 0'], 1, n_in=2, prints=['quantizer']),
    inlets=['float or list: every value rounded to a multiple of the step, sent as a list '
            '(a single float as a list of one, a bang as an empty list); mode <float>: the '
            'rounding (0 to 4)', 'the step (float); 0 or less passes values through'],
    outlets=['a list'],
    args=['the step (default 0)', 'the mode (default 0; held between 0 and 4)'],
    flags=['-mode <float>: the mode, before the numbers (may be repeated; a second number '
           'overrides it)'],
    notes=['Modes: 0 nearest (halves away from zero), 1 toward zero, 2 down, 3 up, 4 up '
           'for positive values and down otherwise. ' + CLICK],
    errors=['"quantizer: improper args" - a symbol other than "-mode", "-mode" without a '
            'number, or anything but a number after the step'])

obj(name='spread', family='math',
    desc='sends a number to one of several outlets by split points',
    box='spread 0 10',
    example=control('spread 0 10', ['-1', '0', '5', '10', '11', 'mode 1', '10', 'args 5 20'],
                    3, prints=['below', 'between', 'above']),
    inlets=['float, or a list that begins with one: sent unchanged out of the outlet of '
            'the first split point above it (in mode 1: at or above it), past the last '
            'point out of the rightmost outlet; mode <float>: 1 when not 0; args '
            '<floats>: new values for the first split points'],
    outlets=['values below the first point (0 here)', 'values below the second point (10)',
             'values past the last point (one outlet more than there are points)'],
    args=['the split points (default: one point 0; at most 4095)'],
    flags=['-mode <float>: mode 1 when the number, truncated, is not 0 (first, before the '
           'points)'],
    notes=['The points are meant to rise from left to right and are used in the order '
           'given. A list that does not begin with a number is ignored. ' + CLICK],
    errors=['"[spread]: improper arguments" - a first argument that is a symbol other than '
            '"-mode", or a symbol as a split point'])
