#!/usr/bin/env python3
"""The HTML reference (<build>/orvex/doc) as a reader meets it.

- Every page: each link and picture resolves to a file inside doc/ (and a
  #fragment to an id of its page); every object of the help data has its
  page with its picture, and the index links to every object and alias.
- Headless Chromium (Debian's chromium, driven through its DevTools protocol
  on a pipe) opens the index and three object pages, takes their screenshots
  into <build>/reference-shots and finds every picture loaded and no script
  error; keys typed into the search box list the expected objects, and Enter
  opens the first.
- In the Pd GUI, the browse box of a help patch hands the page's absolute
  path to the system's browser (a stand-in that notes what it was given).
- make-reference.py stops, naming the object, when a screenshot or a
  description is missing, and leaves no pages behind.

    test_reference.py <build folder>
"""
import base64
import html.parser
import importlib.util
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FAILURES = []


def fail(text):
    FAILURES.append(text)
    print('FAILED: ' + text, flush=True)


def load(path, name):
    found = importlib.util.spec_from_file_location(name, path)
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    return mod


# ---------------------------------------------------------------- files

class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.refs, self.ids, self.imgs = [], set(), []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if 'id' in a:
            self.ids.add(a['id'])
        for key in ('href', 'src'):
            if key in a:
                self.refs.append(a[key])
        if tag == 'img':
            self.imgs.append(a.get('src', ''))
        if tag == 'meta' and a.get('http-equiv') == 'refresh':
            self.refs.append(a.get('content', '').split('url=', 1)[-1])


def parse(path):
    p = Links()
    with open(path, encoding='utf-8') as f:
        p.feed(f.read())
    return p


def check_files(doc, objects):
    before = len(FAILURES)
    doc = os.path.realpath(doc)
    pages = sorted(f for f in os.listdir(doc) if f.endswith('.html'))
    parsed = {f: parse(os.path.join(doc, f)) for f in pages}
    for f, p in parsed.items():
        for ref in p.refs:
            u = urllib.parse.urlsplit(ref)
            if u.scheme or u.netloc:
                fail('%s: a link leaves doc/: %s' % (f, ref))
                continue
            target = urllib.parse.unquote(u.path) or f
            full = os.path.realpath(os.path.join(doc, target))
            if not full.startswith(doc + os.sep) or not os.path.isfile(full):
                fail('%s: %s does not resolve to a file inside doc/' % (f, ref))
            elif u.fragment and target.endswith('.html') and \
                    u.fragment not in parsed[os.path.basename(full)].ids:
                fail('%s: %s names no id of its page' % (f, ref))
    index = parsed.get('index.html')
    if index is None:
        fail('no index.html')
        return
    for o in objects:
        for name in [o['name']] + o.get('aliases', []):
            if name + '.html' not in index.refs:
                fail('index.html does not link to %s' % name)
        p = parsed.get(o['name'] + '.html')
        if p is None:
            fail('no page for %s' % o['name'])
            continue
        img = 'img/%s.png' % o['name']
        if img not in p.imgs:
            fail('%s.html does not show %s' % (o['name'], img))
        elif os.path.isfile(os.path.join(doc, img)):
            with open(os.path.join(doc, img), 'rb') as f:
                if f.read(8) != b'\x89PNG\r\n\x1a\n':
                    fail('%s is not a PNG' % img)
    if len(FAILURES) == before:
        print('reference: %d pages, every link and picture inside doc/' % len(pages), flush=True)


# ---------------------------------------------------------------- browser

class Chromium:
    """Headless Chromium on --remote-debugging-pipe: commands go in on its
    descriptor 3, answers and events come out of its descriptor 4, one JSON
    text each, ended by a NUL."""

    def __init__(self, exe, profile):
        to_r, self.to_w = os.pipe()
        self.from_r, from_w = os.pipe()
        flags = ['--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
                 '--user-data-dir=' + profile, '--no-first-run', '--no-default-browser-check',
                 '--disable-extensions', '--disable-background-networking',
                 '--hide-scrollbars', 'about:blank']
        # sh moves the pipe ends to the descriptors Chromium reads and writes
        self.proc = subprocess.Popen(
            ['sh', '-c', 'exec "$0" "$@" 3<&%d 4>&%d' % (to_r, from_w), exe] + flags,
            pass_fds=(to_r, from_w), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_r)
        os.close(from_w)
        self.buf, self.next_id, self.events = b'', 0, []
        self.session = None

    def _read(self, deadline):
        while b'\0' not in self.buf:
            left = deadline - time.time()
            if left <= 0 or not select.select([self.from_r], [], [], left)[0]:
                raise TimeoutError('chromium did not answer')
            chunk = os.read(self.from_r, 1 << 20)
            if not chunk:
                raise EOFError('chromium closed its pipe')
            self.buf += chunk
        msg, self.buf = self.buf.split(b'\0', 1)
        return json.loads(msg)

    def send(self, method, params=None, session=True, timeout=20):
        self.next_id += 1
        msg = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session and self.session:
            msg['sessionId'] = self.session
        os.write(self.to_w, json.dumps(msg).encode() + b'\0')
        deadline = time.time() + timeout
        while True:
            m = self._read(deadline)
            if m.get('id') == self.next_id:
                if 'error' in m:
                    raise RuntimeError('%s: %s' % (method, m['error']))
                return m.get('result', {})
            self.events.append(m)

    def wait_event(self, method, timeout=20):
        deadline = time.time() + timeout
        while True:
            for i, m in enumerate(self.events):
                if m.get('method') == method:
                    return self.events.pop(i)
            self.events.append(self._read(deadline))

    def open_tab(self):
        target = self.send('Target.createTarget', {'url': 'about:blank'}, session=False)
        self.session = self.send('Target.attachToTarget', {'targetId': target['targetId'],
                                                           'flatten': True},
                                 session=False)['sessionId']
        self.send('Page.enable')
        self.send('Runtime.enable')
        self.send('Emulation.setDeviceMetricsOverride', {'width': 1280, 'height': 900,
                                                         'deviceScaleFactor': 1, 'mobile': False})

    def goto(self, url):
        self.events = [e for e in self.events if e.get('method') != 'Page.loadEventFired']
        self.send('Page.navigate', {'url': url})
        self.wait_event('Page.loadEventFired')

    def js(self, expr):
        r = self.send('Runtime.evaluate', {'expression': expr, 'returnByValue': True})
        if 'exceptionDetails' in r:
            raise RuntimeError('%s: %s' % (expr, r['exceptionDetails'].get('text')))
        return r['result'].get('value')

    def screenshot(self, path):
        data = self.send('Page.captureScreenshot', {'format': 'png'})['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))

    def type(self, text):
        """Keys as a keyboard sends them: down (with the character), up."""
        for ch in text:
            self.send('Input.dispatchKeyEvent', {'type': 'keyDown', 'key': ch, 'text': ch})
            self.send('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': ch})

    def key(self, name, code):
        for kind in ('rawKeyDown', 'keyUp'):
            self.send('Input.dispatchKeyEvent', {'type': kind, 'key': name,
                                                 'windowsVirtualKeyCode': code})

    def errors(self):
        found = [e for e in self.events if e.get('method') == 'Runtime.exceptionThrown']
        self.events = [e for e in self.events if e not in found]
        return [e['params']['exceptionDetails'].get('text', '?') for e in found]

    def close(self):
        try:
            self.send('Browser.close', session=False, timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


RESULTS = "[...document.querySelectorAll('#results li b')].map(b => b.textContent)"

# typed text -> objects the list must hold (by name, by an alias, by words of
# the description, by words of the reference alone), and the first one where
# one object clearly fits best
SEARCHES = [
    ('route', {'route2', 'routeall', 'routetype', 'router'}, None),
    ('s2f', {'sig2float~'}, 'sig2float~'),
    ('lorenz', {'lorenz~'}, 'lorenz~'),
    ('crossfade', {'xfade~', 'xfade.mc~', 'xselect~', 'xgate~'}, None),
    ('median', {'median~'}, 'median~'),
    ('midi note', {'note.in'}, None),
    ('seed', {'rand.f', 'white~'}, None),
]


def check_browser(build, doc, objects):
    exe = shutil.which('chromium') or shutil.which('chromium-browser')
    if not exe:
        fail('chromium is not installed (scripts/install-deps.sh installs it)')
        return
    shots = os.path.join(build, 'reference-shots')
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    profile = tempfile.mkdtemp(prefix='orvex-chromium-')
    b = Chromium(exe, profile)
    try:
        b.open_tab()
        base = 'file://' + urllib.parse.quote(os.path.realpath(doc)) + '/'
        for pagename in ('index.html', 'fm~.html', 'route2.html', 'xfade~.html'):
            b.goto(base + urllib.parse.quote(pagename))
            broken = b.js("[...document.images].filter(i => !i.complete || !i.naturalWidth)"
                          ".map(i => i.getAttribute('src'))")
            if broken:
                fail('%s: pictures that did not load: %s' % (pagename, broken))
            if pagename != 'index.html':
                n = b.js("document.images.length")
                if n != 1:
                    fail('%s: %s pictures, not the help patch\'s one' % (pagename, n))
                title = b.js("document.querySelector('h1').textContent")
                if title + '.html' != pagename:
                    fail('%s: its heading reads %r' % (pagename, title))
            else:
                rows = b.js("document.querySelectorAll('main tr').length")
                if rows != len(objects):
                    fail('index.html lists %s objects, the help data %d' % (rows, len(objects)))
            png = os.path.join(shots, pagename.replace('.html', '.png'))
            b.screenshot(png)
            print('screenshot: ' + png, flush=True)
            for e in b.errors():
                fail('%s: script error %s' % (pagename, e))

        b.goto(base + 'index.html')
        for text, expected, first in SEARCHES:
            b.js("document.getElementById('search').value = ''; "
                 "document.getElementById('search').focus()")
            b.type(text)
            got = b.js(RESULTS)
            visible = b.js("!document.getElementById('results').hidden")
            if not visible or not expected <= set(got or []):
                fail('typing %r lists %s, not all of %s' % (text, got, sorted(expected)))
            elif first and got[0] != first:
                fail('typing %r lists %s first, not %s' % (text, got[0], first))
            else:
                print('search %r: %s' % (text, ' '.join(got)), flush=True)
        b.js("document.getElementById('search').value = ''; "
             "document.getElementById('search').focus()")
        b.type('xyzzyq')
        if b.js(RESULTS) or 'no object fits' not in b.js(
                "document.getElementById('results').textContent"):
            fail('a word no object has does not say so')
        # Enter opens the first object listed
        b.js("document.getElementById('search').value = ''; "
             "document.getElementById('search').focus()")
        b.type('glide')
        b.screenshot(os.path.join(shots, 'search.png'))
        b.events = [e for e in b.events if e.get('method') != 'Page.loadEventFired']
        b.key('Enter', 13)
        b.wait_event('Page.loadEventFired')
        where = b.js('location.pathname')
        if not where.endswith('/glide~.html'):
            fail('Enter after "glide" opened %s' % where)
        for e in b.errors():
            fail('search: script error %s' % e)
    except (RuntimeError, TimeoutError, EOFError) as e:
        fail('chromium: %s' % e)
    finally:
        b.close()
        shutil.rmtree(profile, ignore_errors=True)


# ---------------------------------------------------------------- Pd side

def check_browse_box(build):
    """Clicks fm~'s browse box in the Pd GUI with a stand-in browser first on
    the PATH; it must receive the absolute path of doc/fm~.html."""
    lib = os.path.join(build, 'orvex')
    tmp = tempfile.mkdtemp(prefix='orvex-browse-')
    try:
        got = os.path.join(tmp, 'opened')
        for prog in ('gnome-open', 'xdg-open'):
            path = os.path.join(tmp, prog)
            with open(path, 'w') as f:
                f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % got)
            os.chmod(path, 0o755)
        env = dict(os.environ, PATH=tmp + ':' + os.environ.get('PATH', ''),
                   ORVEX_SHOT_CLICK='the reference page in the browser', ORVEX_SHOT_WAIT='1')
        r = subprocess.run(['bash', os.path.join(ROOT, 'scripts', 'help-screenshots.sh'), '-j', '1',
                            lib, os.path.join(tmp, 'shots'), 'fm~'],
                           env=env, capture_output=True, text=True, timeout=120)
        if r.returncode:
            fail('the help patch of fm~ in the GUI: ' + r.stdout + r.stderr)
        opened = open(got).read().split() if os.path.exists(got) else []
        want = os.path.realpath(os.path.join(lib, 'doc', 'fm~.html'))
        if [os.path.realpath(p) for p in opened] != [want]:
            fail('the browse box of fm~-help.pd opened %s, not %s' % (opened, want))
        else:
            print('browse box: the browser was given ' + opened[0], flush=True)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


# ---------------------------------------------------------------- bad input

def check_refusals(build, objects):
    """A missing screenshot, or an object without a description, stops the
    pages with the object's name; nothing is written."""
    shots = os.path.join(build, 'help-screenshots')
    tmp = tempfile.mkdtemp(prefix='orvex-ref-')
    try:
        partial = os.path.join(tmp, 'shots')
        os.makedirs(partial)
        missing = 'glide~'
        for o in objects:
            if o['name'] != missing:
                os.symlink(os.path.join(shots, o['name'] + '.png'),
                           os.path.join(partial, o['name'] + '.png'))
        out = os.path.join(tmp, 'doc')
        r = subprocess.run([sys.executable, os.path.join(ROOT, 'scripts', 'make-reference.py'),
                            partial, out], capture_output=True, text=True, timeout=120)
        if r.returncode == 0 or missing + ': no screenshot' not in r.stderr or os.path.exists(out):
            fail('a missing screenshot of %s: exit %d, %r' % (missing, r.returncode, r.stderr))
        # the same data with one description emptied
        mr = load(os.path.join(ROOT, 'scripts', 'make-reference.py'), 'make_reference')
        real = mr.load_help

        def without_desc():
            mh = real()
            objs = [dict(o) for o in mh.load_objects()]
            objs[0]['desc'] = ' '
            mh.load_objects = lambda: objs
            return mh
        mr.load_help = without_desc
        sys.argv = ['make-reference.py', shots, out]
        try:
            mr.main()
            fail('an object without a description made pages')
        except SystemExit as e:
            if objects[0]['name'] + ': the help data has no description' not in str(e.code) or \
                    os.path.exists(out):
                fail('an object without a description: %s' % e.code)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1])
    doc = os.path.join(build, 'orvex', 'doc')
    if not os.path.isfile(os.path.join(doc, 'index.html')):
        print('FAILED: no reference in %s (build with -DORVEX_DOC=ON)' % doc)
        return 1
    objects = load(os.path.join(ROOT, 'scripts', 'make-help.py'), 'make_help').load_objects()
    check_files(doc, objects)
    check_browser(build, doc, objects)
    check_browse_box(build)
    check_refusals(build, objects)
    print('test_reference: %d failures' % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
