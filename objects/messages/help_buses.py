"""Help texts of the named buses, variables and buffers. Read by scripts/make-help.py."""
from help_common import obj, control, clicks  # noqa: F401


CLICK = 'Click the messages and watch the console.'
DOLLAR = ('A $0 typed in the box is filled in by the host with the number of the patch '
          '(or abstraction) that holds the object. A name that reaches the object with its '
          'dollar still in it (a symbol set at the inlet) is expanded against that patch, '
          'or, with a depth d, against the abstraction d levels up.')

obj(name='receiver', family='messages',
    desc='receives every message sent to one or two names; the names can change',
    box='receiver rcv-a',
    example=control('receiver rcv-a', ['symbol rcv-b', 'list rcv-a rcv-b', 'bang',
                                       'clear'], 1, prints=['received'],
                    extra='sa msg 200 100 ; rcv-a 1 2\nsb msg 200 150 ; rcv-b hello\n'
                          'ka obj 330 100 r rcv-a\nkb obj 330 150 r rcv-b\n'
                          'kt text 330 180 f=24 keep both names bound: a send to a name '
                          'receiver left is no error'),
    inlets=['symbol: receive from this name instead; a list of one or two symbols: '
            'these names; bang: send the current names; clear: receive from no name'],
    outlets=['every message sent to the names, unchanged (after a bang at the inlet: '
             'the names, as a symbol or a list of two)'],
    args=['depth (float, optional): how many abstraction levels up $0 is taken from '
          '(default 0)', 'up to two names (symbols)'],
    notes=[DOLLAR + ' ' + CLICK],
    errors=['"[receiver]: too many name arguments" - a list of more than two names',
            '"[receiver]: can\'t take float as a name argument" - a float in the list',
            '"[receiver]: invalid symbol name" - an empty first name',
            '"[receiver]: invalid name symbol" - an empty second name'])

obj(name='sender', family='messages',
    desc='sends every message to one or two names, which can change',
    box='sender snd-a snd-b',
    example=control('sender snd-a snd-b', ['1 2', 'bang', 'foo 3', ('symbol snd-c', 1)],
                    0, n_in=3,
                    extra='ra obj 20 140 r snd-a\nrb obj 120 140 r snd-b\n'
                          'rc obj 220 140 r snd-c\npa obj 20 170 print a\n'
                          'pb obj 120 170 print b\npc obj 220 170 print c',
                    extra_conns='ra.0>pa.0 rb.0>pb.0 rc.0>pc.0'),
    inlets=['any message: sent to name 1, then to name 2',
            'symbol: a new name 1 (may hold $0, expanded at every send)',
            'symbol: a new name 2 (only when two names are given)'],
    outlets=[],
    args=['depth (float, optional): how many abstraction levels up $0 is taken from '
          '(default 0)', 'up to two names (symbols)'],
    notes=[DOLLAR + ' A name that nothing receives is skipped silently. ' + CLICK])

obj(name='retrieve', family='messages',
    desc='collects what the objects fed by the receivers of a name would send',
    box='retrieve val',
    example=control('retrieve val', ['bang', 'set other'], 1, prints=['retrieved'],
                    extra='r obj 200 0 r val\nf obj 200 30 f 5\n'
                          'pf obj 200 60 print normal\nr2 obj 200 100 r other\n'
                          'm msg 200 130 7 8',
                    extra_conns='r.0>f.0 f.0>pf.0 r2.0>m.0'),
    inlets=['bang: collect; set <symbol>: another name'],
    outlets=['what the objects fed by receivers of the name send when their receiver '
             'gets a bang; an object bound to the name itself (a number box with that '
             'receive name) gives its own output'],
    args=['name (symbol, optional)'],
    notes=['For the time of a bang the first outlet of each object that a [receive] of '
           'the name feeds is lent this object\'s connections, so its output comes out '
           'here and its own connections receive nothing; they are given back at once. '
           + CLICK],
    errors=['"[retrieve]: remote receive object must feed leftmost inlet" - a receiver '
            'of the name is connected to another inlet; that connection is left alone'])

obj(name='var', family='messages',
    desc='a group of named float variables shared with [value]',
    box='var va vb',
    example=control('var va vb', ['1 2', '7', 'bang'], 1, prints=['values'],
                    extra='b msg 200 0 bang\nv obj 200 30 v va\npv obj 200 60 print va',
                    extra_conns='b.0>v.0 v.0>pv.0'),
    inlets=['bang: send all values; list: set the first variables from its elements '
            '(a symbol counts as 0)'],
    outlets=['the values as one list, in argument order'],
    args=['variable names (symbols; default: one variable with the empty name)'],
    notes=['The variables are the host\'s value cells, so [value] objects of the same '
           'names share them. ' + CLICK])

obj(name='buffer', family='messages',
    desc='keeps a list in a named array',
    box='buffer buf-arr',
    example=control('buffer buf-arr', ['1 2 3', 'bang', 'set 1 9 9 9', 'set 5 1',
                                       ('4 5', 1)], 1, n_in=2, prints=['list'],
                    extra='t obj 200 140 table buf-arr'),
    inlets=['list: resize the array to its length, write it and pass it on; bang: send '
            'the array\'s values; set <index> <values...>: write from an index on; '
            'name <symbol>: use another array',
            'list: resize and write without output'],
    outlets=['the list'],
    args=['array name (symbol, optional)'],
    notes=['Elements are read as floats (a symbol counts as 0). "set" stops at the end of '
           'the array and never resizes it. ' + CLICK],
    errors=['"[buffer]: couldn\'t find named array \'<name>\'" - no array of that name',
            '"can\'t find field y in struct <template>" - the array holds no float y',
            '"[buffer]: index out of range" (a normal console line) - "set" with an '
            'index outside the array'])

clicks({'receiver': ['symbol rcv-b', '; rcv-b hello'], 'var': ['1 2', 'bang']})
