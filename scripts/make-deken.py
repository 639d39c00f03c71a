#!/usr/bin/env python3
"""Makes the deken package of an installed library folder.

    make-deken.py <library folder> <package.dek>

writes <package.dek> (a zip holding the folder as orvex/), <package.dek.txt>
(one line per object: name TAB description, taken from the DESCRIPTION line
of each help patch's META subpatch; the ALIAS lines of a shared help patch
give the other class names their own lines) and <package.dek.sha256> (the
package's SHA-256 digest).
"""
import hashlib
import os
import re
import sys
import zipfile


def pd_statements(text):
    """The statements of a Pd file, as lists of words with escapes undone."""
    out, cur, word, i = [], [], '', 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            word += text[i + 1]
            i += 2
            continue
        if c == ';':
            if word:
                cur.append(word)
            if cur:
                out.append(cur)
            cur, word = [], ''
        elif c == ',':
            if word:
                cur.append(word)
            cur.append(',')
            word = ''
        elif c.isspace():
            if word:
                cur.append(word)
            word = ''
        else:
            word += c
        i += 1
    return out


def meta_lines(path):
    """(DESCRIPTION, [ALIAS ...]) from a help patch's META subpatch."""
    desc, aliases, depth, in_meta = None, [], 0, False
    with open(path, encoding='utf-8') as f:
        stmts = pd_statements(f.read())
    for w in stmts:
        if w[:2] == ['#N', 'canvas']:
            depth += 1
            in_meta = len(w) > 6 and w[6] == 'META'
            continue
        if w[:2] == ['#X', 'restore']:
            depth -= 1
            in_meta = False
            continue
        if in_meta and w[:2] == ['#X', 'text'] and len(w) > 5:
            words = w[4:]
            if len(words) >= 3 and words[-3:-1] == [',', 'f']:
                words = words[:-3]
            text = re.sub(r' ([,;])', r'\1', ' '.join(words))
            key, _, val = text.partition(' ')
            if key == 'DESCRIPTION':
                desc = val
            elif key == 'ALIAS':
                aliases.append(val)
    return desc, aliases


def main():
    folder, dek = sys.argv[1], sys.argv[2]
    listed = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith('-help.pd') or name == 'orvex-help.pd':
            continue
        desc, aliases = meta_lines(os.path.join(folder, name))
        if desc is None:
            sys.exit('make-deken: %s has no META DESCRIPTION' % name)
        obj = name[:-len('-help.pd')]
        # a copy of a shared help patch under an alias's name adds nothing
        for n in [obj] + aliases:
            listed[n] = desc
    lines = sorted('%s\t%s' % kv for kv in listed.items())
    with zipfile.ZipFile(dek, 'w', zipfile.ZIP_DEFLATED) as z:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for f in sorted(files):
                full = os.path.join(root, f)
                z.write(full, os.path.join('orvex', os.path.relpath(full, folder)))
    with open(dek + '.txt', 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    with open(dek, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with open(dek + '.sha256', 'w') as f:
        f.write(digest + '\n')
    print('make-deken: %s (%d objects)' % (os.path.basename(dek), len(lines)))


if __name__ == '__main__':
    main()
