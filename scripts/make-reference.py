#!/usr/bin/env python3
"""Writes the HTML reference of the library: static pages, no server.

    make-reference.py <screenshots folder> <doc folder>

From the same help data as the help patches (objects/<family>/help*.py, read
through make-help.py) it writes into <doc folder>:

- index.html: every object by family, with its one-line description;
- <name>.html per object: the description, the picture of its help patch as
  the Pd GUI draws it (<screenshots folder>/<name>.png, taken by
  help-screenshots.sh, copied to img/), the notes, the reference (inlets,
  outlets, arguments, flags, messages, multichannel behaviour, console texts)
  and links to the "see also" objects; an alias gets a page that leads to
  the object's page;
- style.css and search.js (from reference/) and search-index.js, the index
  that the search box of every page reads (a script rather than JSON, which
  a browser does not fetch from a file: URL).

An object whose data lacks a description, or whose screenshot is missing or
not a PNG, stops the build with the object's name; no page is written then.
"""
import html
import importlib.util
import json
import os
import re
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ASSETS = os.path.join(ROOT, 'reference')


def load_help():
    found = importlib.util.spec_from_file_location('make_help', os.path.join(HERE, 'make-help.py'))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    return mod


def png_size(path):
    """(width, height) of a PNG file, or None if it is not one."""
    try:
        with open(path, 'rb') as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b'\x89PNG\r\n\x1a\n' or head[12:16] != b'IHDR':
        return None
    return struct.unpack('>II', head[16:24])


def esc(text):
    return html.escape(text, quote=True)


def page_name(name):
    return name + '.html'


def page(title, body):
    return ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            '<title>%s</title>\n<link rel="stylesheet" href="style.css">\n'
            '<script src="search-index.js" defer></script>\n'
            '<script src="search.js" defer></script>\n</head>\n<body>\n'
            '<header><a class="home" href="index.html">orvex reference</a>\n'
            '<div class="search"><input id="search" type="search" autocomplete="off" '
            'placeholder="search objects: name, alias or word" aria-label="search objects">\n'
            '<ol id="results" hidden></ol></div></header>\n<main>\n%s</main>\n'
            '</body>\n</html>\n') % (esc(title), body)


def items_html(word, items, count):
    """Numbered inlets or outlets: an item is a text or (count, text)."""
    out, k = [], 1
    for it in items:
        n, t = count(it)
        label = '%s %d' % (word, k) if n == 1 else '%ss %d-%d' % (word, k, k + n - 1)
        out.append('<dt>%s</dt><dd>%s</dd>' % (label, esc(t)))
        k += n
    return '<dl>%s</dl>' % ''.join(out)


def list_html(items, code=False):
    if code:
        return '<ul>%s</ul>' % ''.join('<li>%s</li>' % console_html(t) for t in items)
    return '<ul>%s</ul>' % ''.join('<li>%s</li>' % esc(t) for t in items)


def console_html(text):
    """A console text: the quoted part as the console prints it, the rest as
    the explanation it is."""
    m = re.match(r'^(".*")(.*)$', text)
    if not m:
        return esc(text)
    return '<code>%s</code>%s' % (esc(m.group(1)[1:-1]), esc(m.group(2)))


def object_page(o, mh, objects, titles, size, by_name):
    name = o['name']
    aliases = o.get('aliases', [])
    fam = o['family']
    parts = ['<nav class="crumbs"><a href="index.html">all objects</a> / '
             '<a href="index.html#%s">%s</a></nav>' % (esc(fam), esc(titles.get(fam, fam)))]
    parts.append('<h1>%s</h1>' % esc(name))
    if aliases:
        parts.append('<p class="alias">also as %s</p>' % ', '.join(
            '<b>%s</b>' % esc(a) for a in aliases))
    parts.append('<p class="desc">%s</p>' % esc(o['desc']))
    parts.append('<p class="box">in a patch: <code>[%s]</code>, help patch '
                 '<code>%s-help.pd</code> (right-click the box, Help)</p>'
                 % (esc(o['box']), esc(name)))
    parts.append('<figure><img src="img/%s.png" width="%d" height="%d" alt="the help patch of %s '
                 'in Pd, its example running"><figcaption>the help patch, as Pd shows it with '
                 'its example running</figcaption></figure>' % (esc(name), size[0], size[1],
                                                                 esc(name)))
    for t in o.get('notes', []):
        parts.append('<p>%s</p>' % esc(t))
    ref = []
    if o.get('inlets'):
        ref.append('<h3>inlets</h3>' + items_html('inlet', o['inlets'], mh.item_count))
    if o.get('outlets'):
        ref.append('<h3>outlets</h3>' + items_html('outlet', o['outlets'], mh.item_count))
    args = o.get('args')
    if args:
        # notes on how the arguments are read come after them, unnumbered
        named = [a for a in args if isinstance(a, str)]
        notes = [a[1] for a in args if not isinstance(a, str)]
        ref.append('<h3>arguments</h3>%s%s' % (
            '<ol>%s</ol>' % ''.join('<li>%s</li>' % esc(a) for a in named) if named else '',
            ''.join('<p>%s</p>' % esc(t) for t in notes)))
    elif args is not None:
        ref.append('<h3>arguments</h3><p>none</p>')
    for key, title in (('flags', 'flags'), ('messages', 'messages'),
                       ('multichannel', 'multichannel')):
        if o.get(key):
            ref.append('<h3>%s</h3>%s' % (title, list_html(o[key])))
    if o.get('errors'):
        ref.append('<h3>console texts</h3>' + list_html(o['errors'], code=True))
    # lines printed by design at creation that the console texts do not quote
    printed = [t for t in o.get('console', []) if not any(t in e for e in o.get('errors', []))]
    if printed:
        ref.append('<h3>printed when created</h3><ul>%s</ul>' % ''.join(
            '<li><code>%s</code></li>' % esc(t) for t in printed))
    parts.append('<section class="reference"><h2>reference</h2>%s</section>' % ''.join(ref))
    also = []
    for entry in mh.see_also(o, objects):
        other = entry.split()[0]
        if other in by_name:
            also.append('<a href="%s">%s</a>' % (esc(page_name(by_name[other])), esc(other)))
        else:
            also.append('<span title="an object of Pd itself">%s (Pd)</span>' % esc(other))
    if also:
        parts.append('<section class="also"><h2>see also</h2><p>%s</p></section>' % ' '.join(also))
    return page('%s - orvex' % name, '\n'.join(parts) + '\n')


def alias_page(alias, name):
    body = ('<h1>%s</h1><p>%s is another name of <a href="%s">%s</a>, which shares its help '
            'patch and its page.</p>\n') % (esc(alias), esc(alias), esc(page_name(name)), esc(name))
    return page('%s - orvex' % alias, body).replace(
        '<title>', '<meta http-equiv="refresh" content="0; url=%s">\n<title>'
        % esc(page_name(name)), 1)


def index_page(families, titles, total):
    parts = ['<h1>orvex reference</h1>',
             '<p class="desc">%d Pd objects by family. Type in the search box above to find '
             'one by its name, an alias, or a word of what it does; each page shows the '
             'object\'s help patch as Pd draws it and its full reference.</p>' % total]
    parts.append('<nav class="families">%s</nav>' % ' '.join(
        '<a href="#%s">%s</a>' % (esc(f), esc(titles.get(f, f))) for f, _ in families))
    for fam, members in families:
        rows = []
        for o in members:
            also = ''.join(' <span class="alias">also <a href="%s">%s</a></span>' % (
                esc(page_name(a)), esc(a)) for a in o.get('aliases', []))
            rows.append('<tr><td><a href="%s">%s</a>%s</td><td>%s</td></tr>' % (
                esc(page_name(o['name'])), esc(o['name']), also, esc(o['desc'])))
        parts.append('<section id="%s"><h2>%s</h2><table>%s</table></section>' % (
            esc(fam), esc(titles.get(fam, fam)), ''.join(rows)))
    return page('orvex reference', '\n'.join(parts) + '\n')


WORD = re.compile(r'[a-z0-9]+')


def search_entry(o, mh):
    """What the search box matches: the name and aliases whole, the words of
    the description, and the words of the reference and notes."""
    texts = []
    for key in ('inlets', 'outlets'):
        texts += [mh.item_count(i)[1] for i in o.get(key, [])]
    for key in ('args', 'flags', 'messages', 'multichannel', 'errors', 'notes'):
        texts += [t if isinstance(t, str) else t[1] for t in (o.get(key) or [])]
    desc_words = WORD.findall(o['desc'].lower())
    ref_words = sorted(set(WORD.findall(' '.join(texts).lower())) - set(desc_words))
    return {'n': o['name'], 'a': o.get('aliases', []), 'f': o['family'], 'd': o['desc'],
            'dw': desc_words, 'rw': ref_words}


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make-reference.py <screenshots folder> <doc folder>')
    shots, doc = sys.argv[1], sys.argv[2]
    mh = load_help()
    try:
        objects = mh.load_objects()
    except ValueError as e:
        sys.exit('make-reference: %s' % e)
    problems, sizes = [], {}
    for o in objects:
        if not str(o.get('desc', '')).strip():
            problems.append('%s: the help data has no description' % o['name'])
        png = os.path.join(shots, o['name'] + '.png')
        size = png_size(png)
        if size is None:
            problems.append('%s: no screenshot of its help patch (%s)' % (o['name'], png))
        sizes[o['name']] = size
    if problems:
        sys.exit('make-reference: no pages written:\n  ' + '\n  '.join(problems))

    titles = mh.FAMILY_TITLES
    order = list(titles)
    fams = []
    for o in objects:
        if o['family'] not in fams:
            fams.append(o['family'])
    fams.sort(key=lambda f: order.index(f) if f in order else len(order))
    families = [(f, [o for o in objects if o['family'] == f]) for f in fams]
    by_name = {}
    for o in objects:
        by_name[o['name']] = o['name']
        for a in o.get('aliases', []):
            by_name[a] = o['name']
    total = len(by_name)

    # written beside and moved in whole, so that a failure leaves no half
    tmp = doc.rstrip('/') + '.tmp'
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(os.path.join(tmp, 'img'))
    for o in objects:
        shutil.copyfile(os.path.join(shots, o['name'] + '.png'),
                        os.path.join(tmp, 'img', o['name'] + '.png'))
        with open(os.path.join(tmp, page_name(o['name'])), 'w', encoding='utf-8') as f:
            f.write(object_page(o, mh, objects, titles, sizes[o['name']], by_name))
        for a in o.get('aliases', []):
            with open(os.path.join(tmp, page_name(a)), 'w', encoding='utf-8') as f:
                f.write(alias_page(a, o['name']))
    with open(os.path.join(tmp, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(index_page(families, titles, total))
    entries = [search_entry(o, mh) for f, members in families for o in members]
    with open(os.path.join(tmp, 'search-index.js'), 'w', encoding='utf-8') as f:
        f.write('// written by make-reference.py: what the search box matches\n')
        f.write('var ORVEX_INDEX = %s;\n' % json.dumps(entries, separators=(',', ':')))
    for asset in ('style.css', 'search.js'):
        shutil.copyfile(os.path.join(ASSETS, asset), os.path.join(tmp, asset))
    shutil.rmtree(doc, ignore_errors=True)
    os.rename(tmp, doc)
    print('make-reference: %d pages in %s' % (len(objects), doc))


if __name__ == '__main__':
    main()
