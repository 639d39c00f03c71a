"""Help texts of the patch family. Read by scripts/make-help.py."""
from help_common import obj, chain, control, inlet_x, MISMATCH, OBJECTS, clicks  # noqa: F401


DEPTH = ('depth: how many canvases to go up through the parents (float, truncated; '
         'negative counts as 0; default 0: this canvas). Subpatches count as levels')
ABS_DEPTH = ('depth: how many abstraction levels to go up (float, truncated; negative '
             'counts as 0; default 0: the abstraction or top-level patch holding the '
             'object). Subpatches are skipped')
LOAD = 'loadbang - sends the value when the patch loads, as bang does'


def shown(box):
    """A bang message, the object and a number box: objects that report at
    load show the value instead of printing it."""
    return 'm0 msg 20 0 bang\no obj 20 50 {box}\na atom 20 95 5\n> m0.0>o.0 o.0>a.0'


def in_abstraction(name, how, what):
    """The example and the example abstraction of an object that bangs only
    inside an abstraction: the object at the top level (where it does
    nothing) and beside it <name>-example, holding it, into a print."""
    shown = {'click': 'clicked'}.get(name, name)
    return dict(
        example=control(name, [], 1, prints=[shown],
                        extra='x obj 250 60 %s-example\nxp obj 250 110 print example-%s\n'
                              'xt text 250 140 f=30 %s' % (name, shown, how),
                        extra_conns='x.0>xp.0'),
        abstraction='o obj 20 20 %s\nu obj 20 60 outlet\nt text 20 100 f=34 %s\n'
                    '> o.0>u.0' % (name, what))


WINDOW = ('Listens to the messages the GUI sends to the window of the canvas; the window '
          'need not be open.')


obj(name='canvas.name', family='patch',
    desc="the name under which the GUI addresses a canvas's window",
    box='canvas.name',
    example=control('canvas.name', ['bang', '1', '0'], 1, prints=['name']),
    inlets=['bang: send the name; float: a new depth (the name is recomputed, and sent '
            'at the next bang)'],
    outlets=['the window name, a symbol like .x55d0c0ffee00'],
    args=['flag -env (optional, before the depth): count abstraction levels instead of '
          'parents (other symbols there are ignored)', DEPTH],
    notes=['Send messages to the name to address the window as the GUI does, for '
           'example [; .x55d0c0ffee00 menuclose 0(. Click the messages and watch the '
           'console.'])

obj(name='canvas.setname', family='patch',
    desc='binds a canvas to a name of your choosing, so that messages sent there reach it',
    box='canvas.setname help-canvas',
    example=control('canvas.setname help-canvas', ['name help-other', 'name', 'depth 1',
                                                   'mode 0'], 0)
    + '\nq msg 20 160 \\; help-canvas obj 240 240 f 12\n',
    inlets=['name <symbol>: move the binding to this name (no symbol: unbind); '
            'depth <float>, mode <float>: bind the name to another canvas'],
    outlets=[],
    args=['name (symbol; default: none)', 'depth (float, default 0)',
          'mode (float; 0 (default): depth counts parents from this canvas; anything else: '
          'depth counts abstraction levels, from the abstraction or patch that holds the '
          'box of this canvas)'],
    notes=['The canvas itself receives every message sent to the name, so the name can '
           'add boxes, connect them, open or close the window. The lower message adds a '
           'box to this patch. Deleting the object removes the name. In a top-level patch '
           'mode 1 stays at that patch.'])

obj(name='canvas.bounds', family='patch',
    desc="reports the window's screen rectangle each time the GUI sends it",
    box='canvas.bounds',
    example=control('canvas.bounds', [], 1, prints=['bounds']),
    inlets=[],
    outlets=['list: left, top, right, bottom of the window on the screen, as the GUI '
             'reports them'],
    args=[DEPTH],
    notes=[WINDOW + ' Move or resize this window and watch the console.'])

obj(name='canvas.vis', family='patch',
    desc='reports whether a canvas window is open',
    box='canvas.vis',
    example=control('canvas.vis', ['bang'], 1, prints=['vis']),
    inlets=['bang: send 1 if the window is visible, 0 if not'],
    outlets=['1 when the GUI maps the window, 0 when it unmaps or closes it'],
    args=[DEPTH],
    notes=[WINDOW])

obj(name='canvas.zoom', family='patch',
    desc='reports whether a canvas window is zoomed in',
    box='canvas.zoom',
    example=shown('canvas.zoom'),
    inlets=['bang: send the zoom state'],
    outlets=['1 when zoomed in, 0 when not; the GUI\'s changes are reported only when the '
             'state differs from the last one sent'],
    args=[DEPTH],
    messages=[LOAD],
    notes=[WINDOW + ' Zoom this window in and out (Ctrl + and Ctrl -).'])

obj(name='canvas.edit', family='patch',
    desc='reports whether a canvas is in edit mode',
    box='canvas.edit',
    example=shown('canvas.edit'),
    inlets=['bang: send the edit state'],
    outlets=['1 in edit mode, 0 in run mode; the GUI\'s changes are reported only when '
             'the state differs from the last one sent'],
    args=[DEPTH],
    messages=[LOAD],
    notes=[WINDOW + ' Placing a new box (object, message, number, GUI or select all) '
           'switches the canvas to edit mode and reports 1. Toggle edit mode with Ctrl E.'])

obj(name='fontsize', family='patch',
    desc='reports the font size of a patch',
    box='fontsize',
    example=shown('fontsize'),
    inlets=['bang: send the font size'],
    outlets=['font size; also each time the GUI sets a font for the window'],
    args=[ABS_DEPTH],
    messages=[LOAD],
    notes=['Change the font of this patch (Edit > Font) and watch the console.'])

obj(name='canvas.gop', family='patch',
    desc='reports the graph-on-parent settings of a canvas',
    box='canvas.gop',
    example=control('canvas.gop', ['bang'], 1, prints=['gop']),
    inlets=['bang: send the settings'],
    outlets=['list: graph-on-parent flag (0 or 1), width, height, x1, y1, x2, y2 (the '
             'area\'s margins and far corner, in pixels)'],
    args=[DEPTH],
    notes=['Put it in a graph-on-parent abstraction to learn the size of its area.'])

obj(name='canvas.pos', family='patch',
    desc="reports where a canvas's box sits in its parent",
    box='canvas.pos',
    example=control('canvas.pos', ['bang'], 1, prints=['pos']),
    inlets=['bang: send the position'],
    outlets=['list: x and y of the box in the parent window (0 0 for a top-level patch)'],
    args=[DEPTH],
    notes=['Put it in an abstraction to learn where the abstraction\'s box is.'])

obj(name='properties', family='patch',
    desc="bangs instead of opening the host's Properties dialog",
    box='properties',
    **in_abstraction('properties', 'right-click the box above, Properties: it bangs and '
                     'no dialog opens', 'bangs when Properties is chosen on this '
                     'abstraction\'s box'),
    inlets=[],
    outlets=['bang when Properties is chosen on the box of the abstraction holding the '
             'object'],
    args=['0 (default): the abstraction (or top-level patch) holding the object, through '
          'subpatches; any other number: the canvas the object sits in'],
    notes=['Put it in an abstraction and choose Properties on the abstraction\'s box '
           '(right click): the object bangs and no dialog opens. Once every properties '
           'object of that abstraction is deleted, the dialog opens again. Other patches '
           'are not affected.'])

obj(name='args', family='patch',
    desc='reads and rewrites the creation arguments of an abstraction',
    box='args -',
    example=control('args -', ['bang', '1 2 -a 3 -b'], 1, prints=['args'],
                    extra='xb msg 250 130 bang\nxl msg 300 130 4 5 -c 6\n'
                          'x obj 250 170 args-example 1 2 -a 3 -b\n'
                          'xp obj 250 210 print example-args\n'
                          'xt text 250 240 f=34 the abstraction\'s own arguments: a list '
                          'rewrites its box',
                    extra_conns='xb.0>x.0 xl.0>x.0 x.0>xp.0'),
    abstraction='i obj 20 20 inlet\no obj 20 60 args -\nu obj 20 100 outlet\n'
                't text 20 140 f=34 reads and rewrites the arguments of this '
                'abstraction\'s box\n> i.0>o.0 o.0>u.0',
    inlets=['bang: send the arguments; a list (or float or symbol): the new arguments'],
    outlets=['the arguments as one list, or with a separator cut into messages'],
    args=['separator (symbol, optional): its first character starts a new message at '
          'every symbol that begins with it', ABS_DEPTH],
    notes=['With the separator -, the arguments 1 2 -a 3 -b come out as the list 1 2, '
           'then the message -a 3, then the message -b.',
           'A new list rewrites the abstraction\'s box text (saved with the parent patch); '
           'the running abstraction is not re-created. A top-level patch has no box, so '
           'there a list changes nothing.'])

obj(name='canvas.mouse', family='patch',
    desc='the pointer inside a patch window: buttons and position',
    box='canvas.mouse',
    example=control('canvas.mouse', ['zero', 'reset'], 3, prints=['button', 'x', 'y']),
    inlets=['zero: the last position becomes the zero point; reset: the zero point '
            'becomes 0 0'],
    outlets=['1 when the left button goes down in the window, 0 when a button goes up',
             'x, in the window\'s unzoomed pixels, minus the zero point',
             'y, likewise (sent before x)'],
    args=[DEPTH + ': the window of that canvas is followed',
          'relative (float; nonzero: positions count from the box of the canvas below '
          'the followed window, for example an abstraction\'s box in its parent)',
          'edit (float; nonzero: report in edit mode too)'],
    notes=['Move the pointer over this window and click in it. Nothing is reported '
           'while the window is in edit mode, unless the third argument asks for it.'])

obj(name='mouse', family='patch',
    desc='the pointer over the whole screen: buttons, position and wheels',
    box='mouse',
    example=control('mouse', ['zero', 'reset'], 5,
                    prints=['button', 'x', 'y', 'wheel', 'hwheel']),
    inlets=['zero: the pointer\'s present position becomes the zero point and 0 0 is '
            'sent; reset: the zero point becomes 0 0 and the position is sent'],
    outlets=['1 when a button (1 to 3) goes down in a window of Pd, 0 when it goes up',
             'x on the screen, minus the zero point', 'y, likewise (sent before x)',
             'vertical wheel steps', 'horizontal wheel steps (Shift and wheel)'],
    args=None,
    messages=['_bang x y, _up f, _zero x y, _getscreen x y, _wheel d h - the events as '
              'the GUI reports them (0 for a button going down; h above 0 for the '
              'horizontal wheel); other messages are ignored'],
    notes=['The position follows the pointer anywhere on the screen; buttons and wheels '
           'are seen over Pd\'s own windows.'])

obj(name='keycode', family='patch',
    desc='every key press and release in the GUI, as a physical key code',
    box='keycode',
    example=control('keycode', [], 2, prints=['pressed', 'code']),
    inlets=[],
    outlets=['1 for a press, 0 for a release (sent after the code)',
             'the key\'s USB HID keyboard usage (4 for A, 44 for the space bar; 0 for keys '
             'without one)'],
    args=None,
    notes=['The code names the key, not the character: it does not change with Shift '
           'or the keyboard layout. Type into this window and watch the console. Where the '
           'GUI has a binding of its own for a key, that one wins: keys typed while Shift '
           'is held, presses of the GUI\'s Ctrl shortcuts and presses of Escape and Tab '
           'are not seen (on macOS also Backspace and Delete).'],
    errors=['"keycode: not enough args" - a list of fewer than two elements sent to '
            '#keycode'])

obj(name='click', family='patch',
    desc="bangs when the abstraction's box is clicked, instead of opening it",
    box='click',
    **in_abstraction('click', 'click the box above in run mode: it bangs and does not '
                     'open', 'bangs when this abstraction\'s box is clicked in run mode'),
    inlets=[],
    outlets=['bang when the box of the abstraction holding the object is clicked in run '
             'mode'],
    args=['0 (default): the abstraction (or top-level patch) holding the object, through '
          'subpatches; any other number: the canvas the object sits in'],
    notes=['Put it in an abstraction: a click on the abstraction\'s box in run mode bangs '
           'and does not open the abstraction. Once every click object of it is deleted, '
           'a click opens it again. Other abstractions and subpatches open as usual.'])


# what these examples show comes from the GUI (the pointer, keys, the window,
# a click or a menu on a box), which a pd started without one does not have
GUI_EFFECTS = {
    'canvas.bounds': 'the window\'s rectangle, printed when the window is moved or resized',
    'canvas.mouse': 'the pointer\'s buttons and position over this window',
    'mouse': 'the pointer\'s buttons, position and wheels',
    'keycode': 'the keys typed into a window',
    'click': 'a bang when the example abstraction\'s box is clicked in run mode',
    'properties': 'a bang when Properties is chosen on the example abstraction\'s box',
    'canvas.setname': 'the box the lower message adds to this patch, through the name'}
for o in OBJECTS:
    if o['name'] in GUI_EFFECTS:
        o['effect'] = GUI_EFFECTS[o['name']]

clicks({'args': ['bang', '4 5 -c 6', 'bang']})
