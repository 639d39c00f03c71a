"""Help texts of the midi family. Read by scripts/make-help.py."""
from help_common import obj, chain, control, inlet_x, MISMATCH  # noqa: F401


CHAN = ('channel to listen to, from 1 (float; 0 or below: all channels). Ports count '
        'on: channels 17 to 32 are the second port')
EXT = ('ext <float> - nonzero: external mode, host MIDI and lists are ignored and only '
       'raw bytes at the left inlet count; 0: both')
RAW = ('A float at the left inlet is one raw MIDI byte (status bytes of other kinds '
       'reset the parser)')


def midi(name, desc, box, bytes_msg, outs, prints, inlets, args, flags, notes=(), errors=(),
         bytes_note=''):
    obj(name=name, family='midi', desc=desc, box=box,
        example=control(box, [bytes_msg, 'ext 1', 'ext 0'], len(outs), n_in=len(inlets),
                        prints=prints)
        + ' ',
        inlets=inlets, outlets=outs, args=args, flags=flags,
        messages=[EXT],
        notes=['Listens to the host\'s MIDI input for its whole life. ' + RAW + '. '
               'Outlets fire right to left. The message box sends raw bytes' +
               (': ' + bytes_note if bytes_note else '') + '.']
        + list(notes),
        errors=list(errors))


midi('note.in', 'note-on and note-off input, from the host or raw bytes', 'note.in',
     '144, 60, 100, 128, 60, 40',
     ['note list (note velocity), a note-off giving (note 0), with -both (note velocity '
      '0) and (note 0 release)', 'channel'],
     ['note', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-rel: note-offs go with their release velocity to an extra middle outlet',
      '-both: one outlet, (note velocity 0) for note-on and (note 0 release) for '
      'note-off', '-ext: start in external mode',
      'flags come before the number'],
     notes=['Running status works: further pairs of data bytes make more notes.'],
     bytes_note='144, 60, 100 is a note-on (144 + channel - 1) on channel 1, key 60, '
     'velocity 100, and 128, 60, 40 its note-off (128 + channel - 1) with release 40',
     errors=['"[note.in]: improper args" - a symbol other than the flags, or a flag '
             'after the number'])

midi('ctl.in', 'control-change input, from the host or raw bytes', 'ctl.in',
     '176, 7, 100', ['value', 'controller number', 'channel'],
     ['value', 'controller', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"',
      'controller number to listen to (float; 0 or below: all controllers on the host '
      'path, see notes for raw bytes)', CHAN],
     ['controller number (clipped to 0..127; default 0: all)',
      'channel (default 0: all)'],
     ['-ext: start in external mode (first argument)'],
     notes=['With raw bytes and a channel set, a controller number of 0 or more passes '
            'only that controller and a negative one passes all. No running status.'],
     bytes_note='176, 7, 100 is a control change (176 + channel - 1) on channel 1, '
     'controller 7 (volume), value 100')

midi('bend.in', 'pitch-bend input, from the host or raw bytes', 'bend.in',
     '224, 0, 64', ['bend, -1 to 1 (8192 is 0), or 0 to 16383 with -raw', 'channel'],
     ['bend', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-raw: the 14-bit value 0 to 16383 instead of -1 to 1',
      '-ext: start in external mode', 'flags come before the number'],
     errors=['"[bend.in]: improper args" - a symbol other than the flags, or a flag '
             'after the number'])

midi('pgm.in', 'program-change input, from the host or raw bytes', 'pgm.in',
     '193, 5', ['program number (from the host numbered as the host delivers it, from '
                   'raw bytes 0 to 127)', 'channel'],
     ['program', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-ext: start in external mode (first argument)'])

midi('touch.in', 'channel-aftertouch input, from the host or raw bytes', 'touch.in',
     '208, 30, 31', ['pressure', 'channel'], ['pressure', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-ext: start in external mode (first argument)'],
     notes=['With raw bytes on the channel listened to, only the pressure is sent.'])

midi('ptouch.in', 'polyphonic-aftertouch input, from the host or raw bytes', 'ptouch.in',
     '160, 60, 20', ['list (key pressure)', 'channel'], ['key', 'channel'],
     ['raw MIDI bytes (floats), lists from the host, "ext"', CHAN],
     ['channel (default 0: all channels)'],
     ['-ext: start in external mode (first argument)'])
