"""Help texts of the MPE input and note bookkeeping. Read by scripts/make-help.py."""
from help_common import obj, control, clicks  # noqa: F401

CLICK = 'Click the messages and watch the console.'

obj(name='mpe.in', family='midi',
    desc='MIDI Polyphonic Expression input: per-channel notes, pressure, bend and slide',
    box='mpe.in',
    example=control('mpe.in', ['145, 60, 100', '129, 60, 30', '210, 80', '226, 0, 64',
                               '177, 74, 20', 'ext 1', 'ext 0'], 2, n_in=2,
                    prints=['mpe', 'port'], width=18),
    inlets=['raw MIDI bytes (floats), lists (byte port) from the host, "ext"',
            'port filter (float): only this port, from 1; 0 or below: every port'],
    outlets=['events, as lists that begin with the member channel (MIDI channel 2 is 0, '
             '16 is 14): (m note velocity 0) and (m noteon note velocity); (m note 0 '
             'release) and (m noteoff note release); (m pressure value); (m bend 0..16383); '
             '(m slide value) for controller 74',
             'the port of the event, from 1 (0 for raw bytes), sent first'],
    args=['port filter (default 0: every port); a number as the first argument'],
    flags=['-ext: start in external mode (before the port)'],
    messages=['ext <float> - nonzero: external mode, host MIDI and lists are ignored and '
              'only raw bytes count; 0: both'],
    notes=['Listens to the host\'s MIDI input for its whole life. MIDI channel 1 (the MPE '
           'master channel) is ignored. Every message needs its own status byte (no '
           'running status); other status bytes, real-time ones included, reset the '
           'parser. With a port filter raw bytes (port 0) are dropped. ' + CLICK,
           'The messages are raw MIDI bytes: 145, 60, 100 a note-on (144 + channel - 1) on '
           'MIDI channel 2, key 60, velocity 100, and 129, 60, 30 its note-off with release '
           '30; 210, 80 channel pressure 80 on channel 3; 226, 0, 64 a pitch bend on channel '
           '3, low 7 bits 0 and high 7 bits 64 (the centre, 8192); 177, 74, 20 controller 74 '
           '(slide) at 20 on channel 2.'])

obj(name='noteinfo', family='midi',
    desc='voice numbers, note order and timing for note-on/note-off pairs',
    box='noteinfo',
    example=control('noteinfo', [('100', 1), ('0', 1), '60', '64', '67', 'bang'], 2, n_in=2,
                    prints=['note', 'keys-on']),
    inlets=['key number (integer 0 .. 127; anything else is ignored); bang: release every '
            'key', 'velocity (float): not 0 makes the next key a note-on, 0 a note-off'],
    outlets=['(voice order key velocity ms): the lowest free voice from 0, the note\'s '
             'number in order of note-ons from 0, the key, the velocity (0 for a '
             'note-off) and, for a note-on, the time since the previous note-on, for a '
             'note-off the time the key was held',
             'the number of keys on, sent first'],
    args=[],
    messages=['<float> - a key', 'bang - every key that is on, from key 0 up, is released '
              '(velocity 0, time held); then voices, order and times start over'],
    notes=['Times are in milliseconds of the host\'s logical time. A note-on of a key that '
           'is on and a note-off of a key that is off send nothing. The first note-on '
           'measures from the creation of the object (or the last bang). ' + CLICK])

obj(name='panic', family='midi',
    desc='passes raw MIDI bytes through and on bang closes every note left on',
    box='panic',
    example=control('panic', ['144, 60, 100', '144, 64, 100', '128, 60, 0', 'bang', 'clear'],
                    1, prints=['midi']),
    inlets=['raw MIDI bytes (floats 0 .. 255, passed through unchanged); bang: note-offs '
            'for every open note; "clear"'],
    outlets=['the byte stream, and on bang the closing bytes (144 + channel, key, 0 for '
             'every open note-on)'],
    args=[],
    messages=['<float> - a byte: passed on, note-ons and note-offs are counted per channel '
              'and key (running status included)', 'bang - closes what is open, channel '
              'by channel and key by key', 'clear - forgets every count without output'],
    notes=['A note-on of velocity 0 counts as a note-off. A key struck more than 255 times '
           'without a note-off is closed by 255 note-offs (the count holds there). Bytes '
           'outside 0 .. 255 are dropped. ' + CLICK])

clicks({'noteinfo': ['100', '60']})
