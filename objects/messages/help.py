"""Help texts of the messages family. Read by scripts/make-help.py."""
from help_common import obj, chain, control, inlet_x, MISMATCH  # noqa: F401


CLICK = ('Click the messages: each list box shows what its outlet sent, the console '
         '(print) the exact message.')

obj(name='route2', family='messages',
    desc='routes a message by its first element and sends the rest',
    box='route2 foo 7',
    example=control('route2 foo 7', ['foo', 'foo 1 2', 'foo bar', '7 seven', 'baz 1',
                                     'bang'], 3,
                    prints=['foo', 'seven', 'rejected']),
    inlets=['any message: its first element (the selector of an anything message) is '
            'compared with the keys'],
    outlets=[(2, 'one outlet per key, in argument order: the message without its key - a '
             'bang for the key alone, a float or symbol for one more element, a list for '
             'more'), 'the last outlet: unmatched messages, whole, in list form (an anything '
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
    outlets=[(2, 'one outlet per key: the whole message, unchanged'),
             'the last outlet: messages without a match, or shorter than the position'],
    args=['keys: any number of floats and symbols (default: one float key 0)'],
    notes=['At position 0 a key "list" takes every list and float, "bang" takes bangs '
           'and "symbol" takes symbol messages. In an anything message position 0 is '
           'the selector and position 1 its first argument. ' + CLICK])

obj(name='routetype', family='messages', desc='routes each message by its type',
    box='routetype f s l',
    example=control('routetype f s l', ['bang', '5', 'symbol x', '1 2', 'foo 1', 'list 7'],
                    4, prints=['float', 'symbol', 'list', 'rejected']),
    inlets=['any message'],
    outlets=[(3, 'one outlet per type name, in argument order'),
             'the last outlet: messages of other types (only with five or fewer arguments)'],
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
    outlets=[(3, 'outlets 0 to n-1 from the left')],
    args=['number of outlets n (default 2; held between 2 and 512)',
          'initial outlet number (default 0)'],
    notes=['A number below 0 or not below n drops the messages. Changing the number '
           'never sends anything. ' + CLICK])

obj(name='selector', family='messages',
    desc='passes messages from the one inlet chosen by a number and blocks the others',
    box='selector 3 0',
    example=control('selector 3 0', ['a', ('b', 1), ('c', 2), ('0', 3), ('1', 3),
                                     ('2', 3), ('5', 3)], 1, prints=['passed']),
    inlets=['input 0 (any message)', (2, 'inputs 1 to n-1 (any message)'),
            'the rightmost inlet: the selected input, from 0 (float, truncated); other '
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
