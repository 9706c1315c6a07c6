// Injected by sheet_browser_test.py into a copy of a sheet (the product page
// runs no script): measures what the browser drew and writes its findings as
// JSON into a pre element of id sheet-check, which --dump-dom then prints.
(function () {
  const problems = [];
  const note = (text) => { if (problems.length < 60) problems.push(text); };
  const tolerance = 0.6;
  const box = (element) => element.getBBox();
  const inside = (inner, outer) =>
    inner.x >= outer.x - tolerance && inner.y >= outer.y - tolerance &&
    inner.x + inner.width <= outer.x + outer.width + tolerance &&
    inner.y + inner.height <= outer.y + outer.height + tolerance;
  const overlap = (a, b) =>
    a.x < b.x + b.width - tolerance && b.x < a.x + a.width - tolerance &&
    a.y < b.y + b.height - tolerance && b.y < a.y + a.height - tolerance;
  const darkness = (color) => {
    const parts = color.match(/[\d.]+/g);
    if (!parts) return 1;
    const [r, g, b] = parts.map(Number);
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
  };
  // What a line shows, without the marks that keep names apart.
  const shown = (element) => element.textContent.replace(/[\u2068\u2069]/g, '');

  const pages = Array.from(document.querySelectorAll('section.page'));
  const words = {};
  let buttons = 0;
  let mapped = 0;
  let texts = 0;
  for (const page of pages) {
    const id = page.id;
    const svg = page.querySelector('svg');
    const paper = svg.querySelector('rect.paper');
    const sheet = box(paper);
    if (darkness(getComputedStyle(paper).fill) < 0.95) note(id + ': the paper is not white');
    for (const text of svg.querySelectorAll('text')) {
      ++texts;
      const b = box(text);
      if (!inside(b, sheet)) note(id + ': text outside the page: ' + shown(text).slice(0, 60));
      if (darkness(getComputedStyle(text).fill) > 0.45) note(id + ': light text: ' + shown(text).slice(0, 60));
    }
    const pageWords = {};
    const keyBoxes = [];
    for (const button of svg.querySelectorAll('g.button')) {
      ++buttons;
      const code = button.getAttribute('data-button');
      const key = box(button.querySelector('rect.key'));
      keyBoxes.push(key);
      const title = button.querySelector('title').textContent.replace(/[\u2068\u2069]/g, '');
      const lines = Array.from(button.querySelectorAll('text.words'));
      const empty = button.classList.contains('empty');
      if (!empty) ++mapped;
      if (empty !== (lines.length === 0)) note(id + ' button ' + code + ': mapped but shows no words, or the reverse');
      if (empty !== title.endsWith('\nNothing mapped')) note(id + ' button ' + code + ': its title disagrees');
      let previous = null;
      for (const text of button.querySelectorAll('text')) {
        const b = box(text);
        if (!inside(b, key)) {
          note(id + ' button ' + code + ': "' + shown(text) + '" overflows its button by ' +
               Math.max(key.x - b.x, b.x + b.width - key.x - key.width, key.y - b.y,
                        b.y + b.height - key.y - key.height).toFixed(2));
        }
        if (previous && b.y < previous.y + previous.height - 1.5) note(id + ' button ' + code + ': lines overlap');
        previous = b;
      }
      // Every word shown is the title's, in order: the shortened text is a
      // piece of the whole, "..." marking where it stops.
      const visible = lines.map(shown);
      pageWords[code] = visible;
      const flat = title.replace(/\s+/g, '');
      let at = 0;
      for (const line of visible) {
        const piece = line.replace(/\.\.\.$/, '').replace(/\s+/g, '');
        const found = flat.indexOf(piece, at);
        if (found < 0) note(id + ' button ' + code + ': "' + line + '" is not in its title');
        else at = found + piece.length;
      }
    }
    for (let i = 0; i < keyBoxes.length; ++i)
      for (let j = i + 1; j < keyBoxes.length; ++j)
        if (overlap(keyBoxes[i], keyBoxes[j])) note(id + ': buttons ' + i + ' and ' + j + ' overlap');
    // Beside the remote: no text on a button, none over another.
    const side = Array.from(svg.querySelectorAll('text.side, text.side-bold, text.heading')).map(box);
    const remoteRight = Math.max(...keyBoxes.map((k) => k.x + k.width));
    for (let i = 0; i < side.length; ++i) {
      if (side[i].x < remoteRight) note(id + ': side text over the remote');
      for (let j = i + 1; j < side.length; ++j)
        if (overlap(side[i], side[j])) note(id + ': side texts overlap');
    }
    const head = Array.from(svg.querySelectorAll('text.title, text.info')).map(box);
    if (head.length === 2 && overlap(head[0], head[1])) note(id + ': heading lines overlap');
    for (const h of head)
      for (const k of keyBoxes)
        if (overlap(h, k)) note(id + ': the heading runs into the remote');
    words[id] = pageWords;
  }
  const report = {
    pages: pages.length,
    title: document.title,
    buttons: buttons,
    mapped: mapped,
    texts: texts,
    // Only a script of the test's own may run: names must never add one.
    scripts: document.scripts.length,
    handlers: Array.from(document.querySelectorAll('*')).filter(
        (e) => Array.from(e.attributes).some((a) => /^on/i.test(a.name))).length,
    problems: problems,
    words: pages.length <= 8 ? words : null,
  };
  const out = document.createElement('pre');
  out.id = 'sheet-check';
  out.textContent = JSON.stringify(report);
  document.body.appendChild(out);
})();
