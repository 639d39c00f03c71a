"""Help texts of the system utilities. Read by scripts/make-help.py."""
from help_common import obj, control, clicks, OBJECTS  # noqa: F401


CLICK = 'Click the messages and watch the console.'

obj(name='datetime', family='math', desc='the current local date and time',
    box='datetime',
    example=control('datetime', ['bang'], 2, prints=['time', 'date'], width=20),
    inlets=['bang: read the clock'],
    outlets=['the time: hour, minute, second (sent second)',
             'the date: year, month (1 to 12), day, weekday name (sent first)'],
    notes=['The time is broken down in the local time zone (the TZ environment variable, '
           'or the system\'s). ' + CLICK],
    see_also=['unsetenv', 'unserialize'])

obj(name='unsetenv', family='math',
    desc='removes a variable from the environment of the Pd process',
    box='unsetenv MY_VARIABLE',
    example=control('unsetenv MY_VARIABLE', ['bang', 'symbol OTHER_VARIABLE'], 0),
    inlets=['bang: remove the named variable; symbol: the name', 'symbol: the name'],
    outlets=[],
    args=['the variable\'s name (default: none, and a bang does nothing)'],
    notes=['Nothing is sent and nothing is reported, whether the variable was set or not. '
           'Everything started from Pd afterwards inherits the changed environment.'],
    see_also=['datetime', 'unserialize'])

obj(name='unserialize', family='math', desc='collects floats into lists of a fixed length',
    box='unserialize 3',
    example=control('unserialize 3', ['1', '2', '3', '4'], 1, prints=['group']),
    inlets=['float: added to the group; a full group is sent'],
    outlets=['each full group as a list'],
    args=['the group size (1 to 256; 0 or less, above 256 or none gives 1; truncated)'],
    notes=['A partly filled group waits for the rest. ' + CLICK],
    see_also=['datetime', 'unsetenv'])

clicks({'unserialize': ['1', '2', '3']})
for o in OBJECTS:
    if o['name'] == 'unsetenv':
        o['effect'] = 'nothing in the patch: programs started from Pd afterwards lack the variable'
