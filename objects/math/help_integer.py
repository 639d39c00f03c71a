"""Help texts of the integer math and byte packing objects. Read by
scripts/make-help.py."""
from help_common import obj, control, OBJECTS  # noqa: F401


CLICK = 'Click the messages and watch the console.'

obj(name='gcd', family='math', desc='greatest common divisor of two numbers or of a list',
    box='gcd 18',
    example=control('gcd 18', ['12', '12 18 8', 'bang', ('8', 1), '-12'], 1, n_in=2,
                    prints=['gcd']),
    inlets=['float: the divisor of it and the right operand; list: of all its members; '
            'bang: the last result again', 'the right operand (float)'],
    outlets=['the divisor (float)'],
    args=['the right operand (default 0)'],
    notes=['Numbers are truncated to integers; the sign does not count (-12 and 8 give 4). '
           'A zero operand gives 1, not the other operand. ' + CLICK])

obj(name='lcmgcd', family='math',
    desc='least common multiple and greatest common divisor of a list',
    box='lcmgcd',
    example=control('lcmgcd', ['12 18', '4 0 6', '2 3 4', '5'], 2,
                    prints=['multiple', 'divisor']),
    inlets=['list: the members above 0 are used (truncated to integers)'],
    outlets=['the least common multiple (sent second)', 'the greatest common divisor (sent '
             'first)'],
    args=['any, ignored'],
    notes=['With fewer than two positive members the divisor is 1 and the multiple is the '
           'one of the last list that had two (1 before any). Each multiple is a 32-bit '
           'integer product divided by the divisor: a product beyond the 32-bit range '
           'wraps around first. ' + CLICK],
    errors=['"You need to provide a list" and "with more than one number!" - a message of '
            'fewer than two elements (plain console lines)'])

obj(name='factor', family='math', desc='the prime factors of a number as a list',
    box='factor',
    example=control('factor', ['360', '97', '1', '65536', '0'], 1, prints=['factors']),
    inlets=['float: truncated; from 1 to 16777216 (2^24)'],
    outlets=['the prime factors, ascending, each as often as it divides, as a list; 1 gives '
             'the float 1'],
    notes=[CLICK],
    errors=['"[factor]: number N out of range (1 - 16777216)" - a number below 1 or above '
            '2^24; nothing is sent'])

obj(name='ptwo', family='math', desc='1 when a number is a power of two, otherwise 0',
    box='ptwo',
    example=control('ptwo', ['1024', '6', '0.5', '-4', 'bang'], 1, prints=['ptwo']),
    inlets=['float: truncated to an integer and tested; bang: the last result again'],
    outlets=['1 or 0'],
    args=['one float, without effect'],
    notes=['0, fractions below 1 and negative numbers give 0. The class prints "ptwo - is '
           'it a power of two?" when it is loaded. ' + CLICK])

obj(name='rootint', family='math', desc='the odd part of an integer (every factor 2 divided out)',
    box='rootint',
    example=control('rootint', ['8', '12', '7', '2.5', 'bang'], 1, prints=['rootint']),
    inlets=['float: an integer greater than 1; bang: the last result again (2 before any)'],
    outlets=['the number halved as long as the half is whole: 1 for a power of two'],
    args=['one float, ignored'],
    notes=['The class prints "rootint - is it a power of two?" when it is loaded. ' + CLICK],
    errors=['"input must be an integer greater than 1!" - anything else, including numbers of '
            '2^31 and above (a plain console line); the last result stays'])

obj(name='positive', family='math', desc='passes positive numbers, shifts negative ones into (0, 1]',
    box='positive',
    example=control('positive', ['3.7', '-0.25', '-2.25', '-3', 'bang'], 1,
                    prints=['positive']),
    inlets=['float: sent, or for a negative x, x + 1 - trunc(x); bang: the last value again'],
    outlets=['the value (float)'],
    args=['the value a bang sends before the first float (default 0; sent unchanged, even '
          'when negative)'],
    notes=['A negative whole number gives 1. The class prints "positive always returns a '
           'positive value" and "negative values are shifted up" when it is loaded. ' + CLICK])

obj(name='float2bits', family='math', desc='the 32 bits of a float\'s pattern',
    box='float2bits',
    example=control('float2bits', ['1', '-2.5', 'split', ('0.75', 1), 'bang'], 1, n_in=2,
                    prints=['bits']),
    inlets=['float: stored and sent; bang: the stored value\'s bits; set <float>: store; '
            'split: the bits as three messages', 'the value (float), stored without output'],
    outlets=['a list of 32 values 0 or 1: sign, eight exponent bits, 23 mantissa bits; on '
             'split: "mantissa" with 23 values, "exponent" with 8, "sign" with 1'],
    args=['the value (default 0)'],
    notes=['The highest bit comes first. ' + CLICK])

obj(name='f2b', family='math', desc='a float\'s bit pattern as four bytes', box='f2b',
    example=control('f2b', ['1', '-2.5', '0'], 1, prints=['bytes']),
    inlets=['float'],
    outlets=['a list of four bytes (0 to 255), the least significant first: 1 gives 0 0 128 '
             '63'],
    notes=['b2f turns the four bytes back into the same float. ' + CLICK],
    see_also=['b2f'])

obj(name='b2f', family='math', desc='four bytes back into a float', box='b2f',
    example=control('b2f', ['0 0 128 63', '0 0 32 192', '0 0 256 0', '0 0 128', '5'], 1,
                    prints=['float']),
    inlets=['list of four whole numbers from 0 to 255, the least significant byte first'],
    outlets=['the float with that bit pattern, whatever it is (NaN and infinities included)'],
    notes=['The checks come in order and the first that fails prints its line; nothing is '
           'sent then. ' + CLICK],
    errors=['"b2f_list: not a list of floats" - a float, bang or symbol',
            '"b2f_list: need 4 floats" - a list of another length',
            '"b2f_list: list element N is not a float"',
            '"b2f_list: list element N is not an integer"',
            '"b2f_list: list element N is not an integer on [0..255]" (all plain console '
            'lines, N counted from 0)'],
    see_also=['f2b'])

obj(name='floatcup', family='math', desc='a counter with a float step', box='floatcup',
    example=control('floatcup', ['bang', 'step 0.5', '5', 'setbang 10'], 1,
                    prints=['count']),
    inlets=['bang: send the count, then add the step; float: set the count without output; '
            'step <float>: the step (default 1); setbang <float>: set the count, send it, '
            'then add 1 (not the step)'],
    outlets=['the count (float)'],
    args=['one float, without effect (the count starts at 0)'],
    notes=['The class prints "floatcup counts up ^_^" when it is loaded. ' + CLICK])

obj(name='ninjacount', family='math',
    desc='an integer counter that counts up, or down after the direction turns',
    box='ninjacount 0 0 10',
    example=control('ninjacount 0 0 10', ['bang', ('1', 1), ('0', 1), '5', 'limits 2 6'], 1,
                    n_in=2, prints=['count']),
    inlets=['bang: count (see below); float: set the count, which the next bang sends '
            'unchanged; limits <lo> <hi>: new limits (an upper one below the lower becomes '
            'the lower)', 'the direction value (float): 0 counts up, 1 counts down'],
    outlets=['the count (float)'],
    args=['direction value (default 0)', 'lower limit (default 0)',
          'upper limit (default: 127 when not above the lower limit)'],
    notes=['Counting up stops sending at the upper limit. When the direction value rises, '
           'the next bang repeats the count; with 1 the bangs after it count down, stopping '
           'at the lower limit, which every further bang sends again. Created with a '
           'direction value other than 0 the count starts at the upper limit. The class '
           'prints "ninjacount counts up normally" and "and counts down after two bangs" '
           'when it is loaded. ' + CLICK])


# Five classes print fixed lines when they are loaded; a help patch that
# shows one of them (or has it among its "see also" boxes) may print them.
SETUP_LINES = {
    'ptwo': ['ptwo - is it a power of two?'],
    'rootint': ['rootint - is it a power of two?'],
    'positive': ['positive always returns a positive value', 'negative values are shifted up'],
    'floatcup': ['floatcup counts up ^_^'],
    'ninjacount': ['ninjacount counts up normally', 'and counts down after two bangs'],
}
SEE_ALSO = {
    'gcd': ['lcmgcd', 'factor'], 'lcmgcd': ['gcd', 'factor'], 'factor': ['gcd', 'lcmgcd'],
    'ptwo': ['rootint', 'factor'], 'rootint': ['ptwo', 'factor'],
    'positive': ['wrap2', 'fold'], 'float2bits': ['f2b', 'b2f'], 'f2b': ['b2f', 'float2bits'],
    'b2f': ['f2b', 'float2bits'], 'floatcup': ['ninjacount'], 'ninjacount': ['floatcup'],
}
for o in OBJECTS:
    if o['family'] == 'math' and o['name'] in SEE_ALSO:
        o['see_also'] = SEE_ALSO[o['name']]
        lines = []
        for n in [o['name']] + o['see_also']:
            lines += SETUP_LINES.get(n, [])
        if lines:
            o['console'] = lines
