// The search box of every page: as one types, it lists the objects whose
// name, alias, description or reference holds every word typed (search-index.js,
// written with the pages), the best fits first. Enter opens the highlighted
// one, the arrow keys move, Escape closes the list.
(function () {
  'use strict';
  var box = document.getElementById('search');
  var list = document.getElementById('results');
  if (!box || !list || typeof ORVEX_INDEX === 'undefined') return;
  var MAX = 15;
  var shown = [];
  var active = 0;

  function wordFit(words, w, exact, prefix) {
    var best = 0;
    for (var i = 0; i < words.length; i++) {
      if (words[i] === w) return exact;
      if (words[i].indexOf(w) === 0) best = prefix;
    }
    return best;
  }

  // How well one typed term fits an entry; 0 when it does not. A name or
  // alias fits whole ("fm~", "fm"), by its start or anywhere inside; else
  // every word of the term must start a word of the description or reference.
  function fit(e, term) {
    var names = [e.n].concat(e.a);
    var best = 0;
    for (var i = 0; i < names.length; i++) {
      var n = names[i].toLowerCase();
      var at = n.indexOf(term);
      if (n === term || n.replace(/~$/, '') === term) best = Math.max(best, i ? 90 : 100);
      else if (at === 0) best = Math.max(best, i ? 50 : 60);
      else if (at > 0) best = Math.max(best, 30);
    }
    if (best) return best;
    var words = term.match(/[a-z0-9]+/g) || [];
    if (!words.length) return 0;
    var sum = 0;
    for (var k = 0; k < words.length; k++) {
      var s = Math.max(wordFit(e.dw, words[k], 20, 12), wordFit(e.rw, words[k], 6, 3));
      if (!s) return 0;
      sum += s;
    }
    return sum / words.length;
  }

  function search(text) {
    var terms = text.toLowerCase().split(/\s+/).filter(Boolean);
    if (!terms.length) return [];
    var found = [];
    ORVEX_INDEX.forEach(function (e) {
      var score = 0;
      for (var i = 0; i < terms.length; i++) {
        var s = fit(e, terms[i]);
        if (!s) return;
        score += s;
      }
      found.push({e: e, score: score});
    });
    found.sort(function (a, b) {
      return b.score - a.score || (a.e.n < b.e.n ? -1 : a.e.n > b.e.n ? 1 : 0);
    });
    return found.slice(0, MAX).map(function (f) { return f.e; });
  }

  function render() {
    list.textContent = '';
    shown.forEach(function (e, i) {
      var li = document.createElement('li');
      var a = document.createElement('a');
      a.href = e.n + '.html';
      var b = document.createElement('b');
      b.textContent = e.n;
      a.appendChild(b);
      if (e.a.length) {
        var al = document.createElement('i');
        al.textContent = ' also ' + e.a.join(', ');
        a.appendChild(al);
      }
      var d = document.createElement('span');
      d.textContent = e.d;
      a.appendChild(d);
      li.appendChild(a);
      if (i === active) li.className = 'active';
      list.appendChild(li);
    });
    if (!shown.length && box.value.trim()) {
      var none = document.createElement('li');
      none.className = 'none';
      none.textContent = 'no object fits "' + box.value.trim() + '"';
      list.appendChild(none);
    }
    list.hidden = !box.value.trim();
  }

  box.addEventListener('input', function () {
    shown = search(box.value);
    active = 0;
    render();
  });
  box.addEventListener('keydown', function (ev) {
    if (ev.key === 'ArrowDown' || ev.key === 'ArrowUp') {
      if (shown.length) {
        active = (active + (ev.key === 'ArrowDown' ? 1 : shown.length - 1)) % shown.length;
        render();
      }
      ev.preventDefault();
    } else if (ev.key === 'Enter') {
      if (shown[active]) window.location.href = shown[active].n + '.html';
      ev.preventDefault();
    } else if (ev.key === 'Escape') {
      list.hidden = true;
    }
  });
  box.addEventListener('focus', function () { if (box.value.trim()) render(); });
  document.addEventListener('click', function (ev) {
    if (!list.contains(ev.target) && ev.target !== box) list.hidden = true;
  });
})();
