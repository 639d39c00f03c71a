"""Help texts of the list builders and splitters and the sequencing helpers.
Read by scripts/make-help.py."""
from help_common import obj, control  # noqa: F401


CLICK = 'Click the messages and watch the console.'
COUNT = 'held between 2 and 512'

obj(name='pack2', family='messages',
    desc='combines one value per inlet into a list; every inlet sends it',
    box='pack2 1 f foo',
    example=control('pack2 1 f foo', ['bang', '5', ('7', 1), ('symbol bar', 2),
                                      ('set 9', 1), '1 2 3'], 1, n_in=3, prints=['list']),
    inlets=['float or symbol: into slot 1, then send; a list: into the slots from the '
            'left, then send; bang: send; set <value>: store without sending',
            'float or symbol into slot 2, then send; set <value>: store without sending',
            'float or symbol into slot 3, then send; set <value>: store without sending'],
    outlets=['all slots as one list'],
    args=['one slot per argument: a float holds that number, "f" or "float" holds 0, '
          'any other symbol holds that symbol (default: two float slots holding 0; at '
          'most 4096 slots)'],
    notes=['A slot takes the type of what arrives: a symbol slot becomes a float slot '
           'when a float comes in, and the other way round. ' + CLICK],
    errors=['"pack2: secondary inlet doesn\'t expect list" - a list of two or more at '
            'another inlet than the first',
            '"pack2: secondary inlet doesn\'t expect bang" - a bang at another inlet than '
            'the first'])

obj(name='lace', family='messages',
    desc='interleaves the lists held at its inlets',
    box='lace 3',
    example=control('lace 3', ['0', '1 2 3', ('4 5', 1), ('6', 2), ('bang', 2)], 1, n_in=3,
                    prints=['laced']),
    inlets=['list (a float, symbol or bang is a list of one or none): held, then the '
            'lists are interleaved and sent',
            'list, held without output', 'list, held without output'],
    outlets=['element 1 of every inlet\'s list, then element 2 of every list, and so on'],
    args=['number of inlets (default 2; ' + COUNT + ')'],
    flags=['-z: short lists are padded with 0, so every inlet gives as many elements as '
           'the longest list (given before the number; may be repeated)'],
    notes=['The result is sent even when it is empty. ' + CLICK],
    errors=['"[lace]: improper args" - an argument other than "-z" and one number, or '
            '"-z" after the number'])

obj(name='delace', family='messages',
    desc='deals the elements of a list out over its outlets in turn',
    box='delace 3',
    example=control('delace 3', ['1 2 3 4 5 6 7', '1 2 3 4', 'a b'], 3,
                    prints=['first', 'second', 'third']),
    inlets=['list: element 1 to outlet 1, element 2 to outlet 2, ..., element n+1 to '
            'outlet 1 again'],
    outlets=['elements 1, 4, 7 ... as a list (sent last)', 'elements 2, 5, 8 ...',
             'elements 3, 6, 9 ... (sent first)'],
    args=['number of outlets n (default 2; ' + COUNT + ')'],
    flags=['-z: every part is padded with 0 to the length of the longest (given first)'],
    notes=['An outlet that gets no element sends nothing (with -z: zeros). ' + CLICK],
    errors=['"[delace]: improper args" - a first argument that is a symbol other than '
            '"-z"', '"delace: no method for \'bang\'" - a bang (an empty list)'])

obj(name='merge', family='messages',
    desc='concatenates the lists held at its inlets',
    box='merge 3',
    example=control('merge 3', ['1 2', 'bang', ('a b', 1), ('7', 2), ('bang', 2)], 1,
                    n_in=3, prints=['merged']),
    inlets=['list or any message: held, then all held lists are sent as one',
            'list or any message, held without output (an anything message is held with '
            'its selector as the first element)', 'the same as inlet 2'],
    outlets=['the held lists in inlet order as one list; a bang when all are empty'],
    args=['number of inlets (default 2; ' + COUNT + ')'],
    notes=[CLICK])

obj(name='unmerge', family='messages',
    desc='cuts a list into groups of a settable size, one per outlet',
    box='unmerge 2 2',
    example=control('unmerge 2 2', ['1 2 3 4 5', '1 2 3', 'foo 1 2', ('1', 1), ('3', 1)],
                    3, n_in=2, prints=['group1', 'group2', 'rest']),
    inlets=['list or any message (an anything message is cut with its selector as the '
            'first element)', 'group size (float, truncated; below 1 counts as 1)'],
    outlets=['group 1: elements 1 to size', 'group 2: the next size elements',
             'the rest after all groups'],
    args=['number of groups (default 2; ' + COUNT + ')', 'group size (default 0, which '
          'acts as 1)'],
    notes=['The rest goes out first, then the groups from the last to the first; empty '
           'groups send nothing. A group of one element goes out as a float (at the rest '
           'outlet also as a symbol), longer groups as lists. Three or more arguments are '
           'ignored. ' + CLICK],
    errors=['"[unmerge]: improper args" - a symbol among one or two arguments'])

obj(name='slice', family='messages',
    desc='cuts a list in two at a position from the start or from the end',
    box='slice 2',
    example=control('slice 2', ['list w x y z', '1 2', ('-1', 1), ('0', 1), ('-9', 1)], 2,
                    n_in=2, prints=['left', 'right']),
    inlets=['list (a float or symbol is a list of one; a bang does nothing)',
            'position (float, truncated)'],
    outlets=['the elements before the cut', 'the elements after the cut'],
    args=['position (default 0)'],
    notes=['A position p above 0 cuts after element p; below 0 the last -p elements go '
           'right. Position 0, or beyond the list, sends it whole to the left; a negative '
           'position beyond its length sends it whole to the right. The right part goes '
           'out first. ' + CLICK])

obj(name='order', family='messages',
    desc='cuts a list into chunks, each sent after a running index',
    box='order 2 10',
    example=control('order 2 10', ['1 2 3 4 5', 'list a b c', 'n 3', 'offset 0'], 1,
                    prints=['chunk']),
    inlets=['list: cut into chunks of n elements, each sent as (index, elements); the '
            'index starts at the offset for every list; n <float>: the chunk size; '
            'offset <float>: the first index'],
    outlets=['one list per chunk, in order; the last chunk may be shorter'],
    args=['chunk size n (default 1; below 1 gives 1)', 'index offset (default 0)'],
    notes=['Sizes and offsets are truncated to integers. ' + CLICK])

obj(name='dollsym', family='messages',
    desc='expands dollar arguments in a symbol against the abstraction\'s arguments',
    box='dollsym',
    example=control('dollsym', ['bang', 'foo'], 1, prints=['expanded'],
                    extra='n msg 200 0 36\nmk obj 200 30 makefilename %c0-x',
                    extra_conns='n.0>mk.0 mk.0>o.0'),
    inlets=['symbol, or a bare word: expanded ($0 the abstraction\'s number, $1, $2 ... '
            'its arguments), stored and sent; bang: send the stored symbol'],
    outlets=['the expanded symbol'],
    args=['depth (float, optional): expand against the arguments of the abstraction '
          'that many levels up', 'symbol (optional): expanded at creation and stored'],
    notes=['A message with arguments does nothing. Dollars in a message box are already '
           'expanded by the host: this object helps with symbols built at run time (here '
           'the character 36, a dollar, makes the symbol $0-x). ' + CLICK])

obj(name='loop', family='messages',
    desc='counts through a number of iterations or a range in one go',
    box='loop 0 10 2',
    example=control('loop 0 10 2', ['bang', '4', '2 -2', 'list 0 1 0.25', 'step 1',
                                    'offset 100', 'offset 0', ('3', 1)], 1, n_in=2,
                    prints=['value']),
    inlets=['bang: run from the start; a float n: count from 0 to n-1 and run; two '
            'numbers: a range from the first to the second (a third: the step) and run; '
            'set <numbers>: the same without running; range <start> <end>: new bounds '
            'only; step <float>; offset <float>; pause; continue',
            'float: the same as set <float> (a new count, without running)'],
    outlets=['each value, offset added (or a bang with -b)'],
    args=['one number: the count (default 1); two: the start and the end of a range; a '
          'third: the step (default 1)'],
    flags=['-offset <n>: added to every value (truncated)', '-step <n>: the step',
           '-b: send bangs instead of numbers'],
    notes=['The whole run happens at once. A "pause" sent back from downstream stops it '
           'after the current value; "continue" goes on from there. A step sent back '
           'applies at once; a list sent back changes the settings without starting a '
           'second run. A range goes up or down by the step as the start is below or '
           'above the end. A finite count runs to its end, however long that takes (Pd '
           'waits for it); a count or range that is not finite is not run. ' + CLICK],
    errors=['"[loop]: improper args" - an unknown flag, a flag after a number, or a flag '
            'without its number',
            '"[loop]: step needs to be > 0 - set to default (1)" - a bad step at creation',
            '"[loop]: step needs to be > 0" - a bad step in a message (the old step stays)',
            '"[loop]: count needs to be finite - loop not run" - an infinite or NaN count '
            'or range (or one with more steps than a float holds)'])

obj(name='pipe2', family='messages',
    desc='delays every message, of any kind, by a settable time',
    box='pipe2 500',
    example=control('pipe2 500', ['1 2 3', 'foo bar', 'symbol s', 'bang', ('0', 1),
                                  ('500', 1)], 1, n_in=2, prints=['delayed']),
    inlets=['any message: sent after the delay (at once when the delay is not above 0)',
            'delay in ms (float) for the messages that come after it'],
    outlets=['the messages, in their order of arrival when the delay stays the same'],
    args=['delay in ms: the last argument (default 0)'],
    notes=['Every message waits on a clock of its own, so many can be pending at once. '
           'Deleting the object drops pending messages. ' + CLICK],
    errors=['"pipe2: <arg>: bad time delay value" (a normal console line) - the last '
            'argument is not a number; the delay is then 0'])

obj(name='changed', family='messages',
    desc='passes a message on only when it differs from the one before',
    box='changed',
    example=control('changed', ['1', '2', '1 2', 'foo', 'bang', ('5', 1)], 2, n_in=2,
                    prints=['changed', 'repeated']),
    inlets=['any message: compared with the stored one; bang: send the stored message',
            'any message: becomes the stored message, without output'],
    outlets=['messages that differ from the stored one (which they replace)',
             'repeated messages, unchanged'],
    args=['the initial message: a symbol alone is a selector, a float alone a float, '
          'several atoms a message (a list when the first is a number); default: none'],
    notes=['Floats compare as numbers (NaN is never equal), symbols by name; a float never '
           'equals a symbol. Messages of any length are compared whole. Before anything '
           'is stored a bang sends nothing. ' + CLICK])

obj(name='default', family='messages',
    desc='replaces a bang by a stored default message',
    box='default foo 3',
    example=control('default foo 3', ['bang', '5', 'list a b', ('x 1', 1), ('7', 1)], 1,
                    n_in=2, prints=['out']),
    inlets=['bang: send the default (a bang when there is none); any other message: '
            'passed on unchanged', 'any message: becomes the default'],
    outlets=['the messages, a bang replaced by the default'],
    args=['the default message: a first symbol is its selector, otherwise it is a list '
          '(default: none)'],
    notes=[CLICK])

# counters under the outlets, not [print]s: the example bangs when the help
# patch opens, and opening it must leave the console quiet
LB_EXAMPLE = '\n'.join(
    ['m0 msg 20 0 bang', 'm1 msg 80 0 foo', 'o obj 20 50 {box}',
     't text 20 150 bangs counted per outlet (they came on load too)']
    + ['f%d obj %d 90 f\np%d obj %d 90 + 1\nn%d atom %d 120 4' % (k, x, k, x + 30, k, x)
       for k, x in ((0, 20), (1, 120), (2, 220))]) + (
    '\n> m0.0>o.0 m1.0>o.0 '
    + ' '.join('o.%d>f%d.0 f%d.0>p%d.0 p%d.0>f%d.1 f%d.0>n%d.0' % ((k,) * 8) for k in range(3)))

obj(name='loadbanger', family='messages', aliases=['lb'],
    desc='bangs its outlets right to left when the patch loads, and on demand',
    box='loadbanger 3',
    example=LB_EXAMPLE,
    inlets=['any message, or a click on the box: bang every outlet'],
    outlets=['bang (sent last)', 'bang', 'bang (sent first)'],
    args=['number of outlets (default 1; held between 1 and 64)'],
    flags=['-init: bang at the host\'s initialisation step instead (an abstraction is '
           'loaded but not yet connected to its parent)',
           '-fin: bang just after the load has finished, at the next scheduler tick'],
    notes=['Also known as [lb], with the same arguments. The outlets always bang from '
           'right to left. At most two arguments; flags come before the number. Click '
           'the messages and watch the counters.'],
    errors=['"[loadbanger]: improper args" (or "[lb]: improper args") - more than two '
            'arguments, a second number, a flag after the number or an unknown flag'])
