"""Help texts of the automatic fades and gain stages. Read by scripts/make-help.py."""
from help_common import obj, chain, inlet_x, MISMATCH, clicks, ranges  # noqa: F401

CURVES = ('quartic (the default), lin, linsin, sqrt, sin, hannsin, hann (numbered 0 to '
          '6)')

CURVE_MSGS = ['quartic, lin, linsin, sqrt, sin, hannsin, hann - select the fade curve '
              '(from the next sample)']

GATE_NOTES = ['A gate above 0 after one at or below 0 opens: the gain rises along the '
              'curve to the gate\'s value at that moment (a gate of 2 doubles the signal). A '
              'gate at or below 0 '
              'after one above closes: the gain falls to 0. A fade turned back by the '
              'opposite edge goes on from the gain it had reached, so the gain never '
              'jumps. Silent until the gate first opens.',
              'Curves: ' + CURVES + '.']


def gate_example(box, msgs):
    lines = ['t0 msg 20 0 1', 't1 msg 55 0 0.5', 't2 msg 100 0 0',
             'tt text 135 0 f=12 gate']
    lines += ['m%d msg %d 30 %s' % (i, 20 + 75 * i, m) for i, m in enumerate(msgs)]
    lines += ['s obj 20 60 osc~ 330', 'gs obj %d 60 sig~' % inlet_x(20, box, 2, 1),
              'o obj 20 95 {box}', 'g0 obj 20 130 *~ 0.1', 'd obj 20 165 dac~']
    conns = ['t0.0>gs.0', 't1.0>gs.0', 't2.0>gs.0', 's.0>o.0', 'gs.0>o.1', 'o.0>g0.0',
             'g0.0>d.0', 'g0.0>d.1'] + ['m%d.0>o.0' % i for i in range(len(msgs))]
    return '\n'.join(lines) + '\n> ' + ' '.join(conns)


GATE_MC = ['Multichannel: the outlet has the input\'s channel count; one gate fades every '
           'channel. The gate carries one channel: more silence the outlet with the error '
           'at each DSP build.']

obj(name='autofade.mc~', family='smoothing',
    desc='fades a (multichannel) signal in and out as a gate signal opens and closes',
    box='autofade.mc~ lin 200',
    example=gate_example('autofade.mc~ lin 200', ['fade 1000', 'fade 50', 'hann']),
    dsp=True,
    inlets=['signal to fade (signal, or a float while nothing is connected; multichannel); '
            'messages', 'gate (one-channel signal or float)'],
    outlets=['the faded signal'],
    args=['optional curve name (another symbol leaves quartic)',
          'fade time in ms (default 10; negative becomes 0)'],
    messages=['fade <float> - fade time in ms, used from the next gate edge on'] + CURVE_MSGS,
    multichannel=GATE_MC,
    notes=GATE_NOTES + ['The edge sample still has the gain of before; the fade takes the '
                        'time from there.'],
    errors=['"[autofademc~]: gate input cannot have more than one channel" - printed by '
            '[autofade.mc~] (the text names it without its dot) at a DSP build with a gate '
            'of more than one channel'])

obj(name='autofade2.mc~', family='smoothing',
    desc='fades a (multichannel) signal in and out by a gate, with separate in and out times',
    box='autofade2.mc~ lin 0 500',
    example=gate_example('autofade2.mc~ lin 0 500', ['fadein 300', 'fadeout 50', 'sin']),
    dsp=True,
    inlets=['signal to fade (signal, or a float while nothing is connected; multichannel); '
            'messages', 'gate (one-channel signal or float)'],
    outlets=['the faded signal'],
    args=['optional curve name (another symbol leaves quartic)',
          'fade-in time in ms (default 10; negative becomes 0)',
          'fade-out time in ms (default 10)'],
    messages=['fadein <float> - fade-in time in ms, from the next opening on',
              'fadeout <float> - fade-out time in ms, from the next closing on'] + CURVE_MSGS,
    multichannel=GATE_MC,
    notes=GATE_NOTES + ['A time of 0 switches at the edge sample itself.'],
    errors=['"[autofade2mc~]: gate input cannot have more than one channel"'])

obj(name='fader~', family='smoothing',
    desc='maps a signal from 0 to 1 through a fade curve',
    box='fader~ sin',
    example='\n'.join(['a atom 20 0 5 =50', 'tt text 70 0 f=24 drag 0 to 1 (x 0.01)',
                       'm obj 20 30 / 100', 'l obj 20 60 line~', 'c0 msg 120 30 quartic',
                       'c1 msg 190 30 lin', 'c2 msg 230 30 hann',
                       'o obj 20 95 {box}', 's obj 120 95 osc~ 330', 'x obj 20 130 *~',
                       'g0 obj 20 165 *~ 0.1', 'd obj 20 200 dac~',
                       '> a.0>m.0 m.0>l.0 l.0>o.0 c0.0>o.0 c1.0>o.0 c2.0>o.0 o.0>x.0 '
                       's.0>x.1 x.0>g0.0 g0.0>d.0 g0.0>d.1']),
    dsp=True,
    inlets=['position 0 to 1 (signal, or a float while nothing is connected; multichannel; '
            'values beyond are held at the ends); curve names'],
    outlets=['the curve\'s gain at each position'],
    args=['optional curve name (any other name, a number or none gives quartic)'],
    messages=CURVE_MSGS,
    multichannel=['Multichannel: the outlet has the input\'s channel count, every sample '
                  'mapped on its own.'],
    notes=['Curves: ' + CURVES + '. Each goes from 0 at position 0 to 1 at position 1.'])

obj(name='dbgain~', family='smoothing',
    desc='multiplies a signal by a gain in dB; -100 dB and below is silence',
    box='dbgain~ -12',
    example=chain('dbgain~ -12', n_in=2, src='osc~ 330', atoms=(1,)),
    dsp=True,
    inlets=['signal (signal, or a float while nothing is connected; multichannel)',
            'gain in dB (signal or float)'],
    outlets=['the signal times 10^(dB / 20), or 0 at -100 dB and below'],
    args=['initial gain in dB (default 0)'],
    multichannel=['Multichannel: the outlet has as many channels as the left input. The '
                  'gain input may ' + MISMATCH + '.'],
    errors=['"[dbgain~]: channel sizes mismatch"'])

clicks({'autofade.mc~': ['1'], 'autofade2.mc~': ['1'], 'fader~': ['lin']})
ranges({'fader~': {'a': (0, 100)}, 'dbgain~': {'a1': (-60, 12)}})
