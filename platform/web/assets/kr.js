// The portal's browser client. Pages live on the server; this script posts the user's events (with the values
// of the inputs that changed since the last post), applies each answer (changed controls by id, page windows,
// message boxes, masks, timers, downloads) and keeps one request of the session running at a time.
'use strict';
(() => {
  const boot = JSON.parse(document.getElementById('kr-boot').textContent);
  const root = document.getElementById('kr-root');
  const layers = document.getElementById('kr-layers');
  const RESULT = { ok: 1, cancel: 2, yes: 6, no: 7 };
  const LABEL = { ok: 'OK', cancel: 'Cancel', yes: 'Yes', no: 'No' };

  let seq = boot.seq || 0;
  let busy = false;
  let leaving = false;
  const queue = [];
  const changed = new Set();   // ids of controls whose value the user changed
  const posted = new Map();    // id -> the text of an edit or memo as the server last had it from this page
  const timers = new Map();    // timer id -> { handle, interval, pending }
  const masks = new Map();     // form id -> { text, byEvent }
  const debounce = new Map();

  // ---- values -------------------------------------------------------------------------------------------------
  function valueOf(el) {
    const input = el.querySelector('.kr-in');
    switch (el.dataset.val) {
      case 'text': return input ? input.value : '';
      case 'check': return input && input.checked ? '1' : '0';
      case 'index': return input ? input.value : '-1';
      case 'indices': return input ? [...input.selectedOptions].map((o) => o.value).join(',') : '';
      case 'collapse': return el.classList.contains('kr-collapsed') ? '1' : '0';
      case 'tree': {
        const sel = el.querySelector('li.kr-sel');
        const open = [...el.querySelectorAll('li.kr-open')].map((li) => li.dataset.i);
        return `${el.dataset.v}:${sel ? sel.dataset.i : -1}:${open.join(',')}`;
      }
      case 'grid': {
        const cur = el.querySelector('tr.kr-cur');
        return `${el.dataset.v}:${cur ? cur.dataset.r : -1}`;
      }
      default: return '';
    }
  }

  function takeValues() {
    const values = {};
    for (const id of changed) {
      const el = document.getElementById(id);
      if (el && el.dataset.val) values[id] = valueOf(el);
      if (el && el.dataset.val === 'text') posted.set(id, values[id]);
    }
    changed.clear();
    return values;
  }

  const wants = (el, type) => (el.dataset.ev || '').split(' ').includes(type);
  const formOf = (el) => el.closest('.kr-form');

  // ---- events -------------------------------------------------------------------------------------------------
  function post(ev) {
    queue.push(ev);
    pump();
  }

  function fire(el, type, args, mask = el.dataset.mask) {
    // A change still waiting for its pause goes first, as it happened first.
    for (const [id, handle] of debounce) {
      if (id === el.id && type === 'change') continue;
      clearTimeout(handle);
      debounce.delete(id);
      const pending = document.getElementById(id);
      if (pending) post({ form: formOf(pending)?.id || '', control: id, event: 'change', args: {} });
    }
    const form = formOf(el);
    post({ form: form ? form.id : '', control: el.id, event: type, args: args || {}, mask });
  }

  async function pump() {
    if (busy || queue.length === 0) return;
    busy = true;
    const ev = queue.shift();
    const n = ++seq;
    if (ev.mask && ev.form) showMask(ev.form, ev.mask, true);
    try {
      let answer;
      if (ev.file) {
        const body = new FormData();
        body.append('file', ev.file, ev.file.name);
        const q = new URLSearchParams({ f: ev.form, c: ev.control, s: String(n) });
        answer = await sendUpload(`/upload?${q}`, body, ev);
      } else {
        const body = JSON.stringify({ seq: n, form: ev.form || '', control: ev.control || '', event: ev.event,
                                      args: ev.args || {}, values: takeValues() });
        answer = await send('/ajax', body, 'application/json');
      }
      apply(answer);
    } catch (e) {
      if (ev.failed && (e instanceof UploadFailed || e instanceof Refused)) ev.failed(e);
      if (e instanceof Refused) refused(e);
      else if (!(e instanceof UploadFailed)) console.error(e);
    } finally {
      if (ev.form && masks.get(ev.form)?.byEvent) hideMask(ev.form);
      busy = false;
      if (ev.done) ev.done();
      pump();
    }
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  // An answer that is not one the page can apply: a refusal (400, 403, 413) or a failed answer (another status,
  // or a body that is not an answer). The action did not happen, and the user is told so.
  class Refused extends Error {
    constructor(status, text) {
      super(`HTTP ${status}`);
      this.status = status;
      this.text = text;
    }
  }

  // The answer of a finished request: the session's answer, or a Refused. A refusal of the page's token means
  // that this page's session is no longer the browser's session: like an ended one, it leads to a new page.
  function answerOf(status, text) {
    if (status === 403 && /"error"\s*:\s*"token"/.test(text)) return { end: true };
    if (status < 200 || status > 299) throw new Refused(status, text);
    try {
      const a = JSON.parse(text);
      if (a && typeof a === 'object') return a;
    } catch (e) { /* below */ }
    throw new Refused(status, '');
  }

  // Sends one event; when the server cannot be reached or does not answer in time, shows "Connection Error" /
  // "Retrying..." and sends it again (the server answers a repeated event from its last answer).
  async function send(url, body, type) {
    for (let attempt = 1; ; attempt++) {
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), boot.ajaxTimeout || 300000);
      let status;
      let text;
      try {
        const headers = { 'X-KR-Token': boot.token };
        if (type) headers['Content-Type'] = type;
        const r = await fetch(url, { method: 'POST', headers, body, signal: abort.signal, credentials: 'same-origin' });
        status = r.status;
        text = await r.text();
        clearTimeout(timer);
      } catch (e) {
        clearTimeout(timer);
        if (leaving) return {};
        connection(true);
        await sleep(Math.min(500 * attempt, 5000));
        continue;
      }
      connection(false);
      return answerOf(status, text);
    }
  }

  // An upload that did not reach the server or got no answer in time.
  class UploadFailed extends Error {
    constructor(kind) {
      super(kind);
      this.kind = kind;
    }
  }

  // Sends an upload once, telling the upload window when the file has gone and the server works on it; a time-out
  // or a lost connection is the window's to show (a file of many megabytes is not sent again unasked).
  function sendUpload(url, body, ev) {
    return new Promise((resolve, reject) => {
      const x = new XMLHttpRequest();
      x.open('POST', url);
      x.setRequestHeader('X-KR-Token', boot.token);
      x.timeout = boot.ajaxTimeout || 300000;
      x.upload.onload = () => ev.sent && ev.sent();
      x.onload = () => {
        try { resolve(answerOf(x.status, x.responseText)); } catch (e) { reject(e); }
      };
      x.ontimeout = () => reject(new UploadFailed('timeout'));
      x.onerror = () => reject(new UploadFailed('failed'));
      x.send(body);
    });
  }

  // The framework's error box, shown by the page itself: the server has no dialog waiting for its button.
  function refused(e) {
    let reason = (e.text || '').trim().slice(0, 300);
    try { reason = String(JSON.parse(reason).error || ''); } catch (x) { /* a plain text */ }
    const what = e.status >= 400 && e.status < 500 && e.status !== 404 ? 'The server refused the request'
      : 'The server could not answer the request';
    messageBox({ kind: 'error', text: `${what} (HTTP ${e.status})${reason && !reason.startsWith('<') ? `: ${reason}` : ''}.`,
                 buttons: ['ok'], local: true });
  }

  function connection(failed) {
    let box = document.getElementById('kr-conn');
    if (!failed) {
      if (box) box.remove();
      return;
    }
    if (box) return;
    box = document.createElement('div');
    box.id = 'kr-conn';
    box.setAttribute('role', 'alert');
    const title = document.createElement('strong');
    title.textContent = 'Connection Error';
    const line = document.createElement('div');
    line.textContent = 'Retrying...';
    box.append(title, line);
    document.body.appendChild(box);
  }

  // ---- answers ------------------------------------------------------------------------------------------------
  function fragment(html) {
    const t = document.createElement('template');
    t.innerHTML = html;
    return t.content;
  }

  function replace(id, html) {
    const old = document.getElementById(id);
    if (!old) return;
    // Text typed into an edit or memo after the last event was sent is newer than this answer: it stays. Typed at
    // the end of what the server had, it follows the server's new text (a sent message's box emptied by the
    // answer keeps only the next one); typed elsewhere, the whole typed text stays.
    const typed = [...changed].map((cid) => document.getElementById(cid))
      .filter((e) => e && e.dataset.val === 'text' && old.contains(e) && e.querySelector('.kr-in'))
      .map((e) => {
        const input = e.querySelector('.kr-in');
        return [e.id, input.value, posted.has(e.id) ? posted.get(e.id) : input.defaultValue];
      });
    for (const pid of [...posted.keys()]) {
      const e = document.getElementById(pid);
      if (!e || (old.contains(e) && !changed.has(pid))) posted.delete(pid);   // the new text is the server's own
    }
    const active = document.activeElement;
    const keep = active && old.contains(active) && active.id ? active.id : null;
    let caret = keep && typeof active.selectionStart === 'number' ? [active.selectionStart, active.selectionEnd] : null;
    const scroll = [...old.querySelectorAll('.kr-tree, .kr-grid, .kr-html')].map((e) => [e.id, e.scrollTop]);
    const node = fragment(html).firstElementChild;
    if (!node) return;
    old.replaceWith(node);
    if (old.scrollTop && node.id === old.id) node.scrollTop = old.scrollTop;
    for (const [sid, top] of scroll) {
      const e = document.getElementById(sid);
      if (e) e.scrollTop = top;
    }
    for (const [tid, value, had] of typed) {
      const input = document.getElementById(tid)?.querySelector('.kr-in');
      if (!input || input.disabled || input.readOnly) {
        changed.delete(tid);
        continue;
      }
      const now = input.value;
      const follows = value.startsWith(had);
      input.value = follows ? now + value.slice(had.length) : value;
      if (follows && caret && input.id === keep) caret = caret.map((c) => Math.max(0, c + now.length - had.length));
      posted.set(tid, now);
    }
    for (const grid of node.matches('.kr-grid') ? [node] : node.querySelectorAll('.kr-grid')) keepSizes(grid);
    if (keep) {
      const again = document.getElementById(keep);
      if (again) {
        again.focus();
        if (caret) try { again.setSelectionRange(caret[0], caret[1]); } catch (e) { /* not a text input */ }
      }
    }
  }

  function apply(a) {
    if (!a || a.stale) return;
    if (a.end) {
      leaving = true;
      location.reload();
      return;
    }
    if (a.token) boot.token = a.token;  // a new one at sign-in
    for (const id of a.close || []) {
      const layer = document.getElementById(`L${id}`);
      (layer || document.getElementById(id))?.remove();
      masks.delete(id);
    }
    if (a.main !== undefined) root.innerHTML = a.main;
    for (const o of a.open || []) {
      const layer = document.createElement('div');
      layer.className = 'kr-layer';
      layer.id = `L${o.id}`;
      layer.append(fragment(o.html));
      layers.appendChild(layer);
      focusFirst(layer);
    }
    for (const u of a.updates || []) {
      if (u.patch) patchTree(u.id, u.patch);
      else replace(u.id, u.html);
    }
    afterRender();
    for (const c of a.commands || []) command(c);
  }

  // ---- trees ----------------------------------------------------------------------------------------------------
  // A tree is one list of rows in preorder, each with its level (data-l); a row's descendants are the rows after it
  // with a greater level. A collapsed node whose children the server has not sent yet is "kr-lazy": opening it
  // asks for them.
  const levelOf = (li) => Number(li.dataset.l || 0);

  // Shows or hides the rows below `li` as its and their open states say.
  function showKids(li) {
    const base = levelOf(li);
    const shut = li.hidden || !li.classList.contains('kr-open');
    let closedAt = Infinity;   // level of the highest collapsed row above the current one
    for (let r = li.nextElementSibling; r && levelOf(r) > base; r = r.nextElementSibling) {
      const l = levelOf(r);
      if (closedAt >= l) closedAt = Infinity;
      r.hidden = shut || closedAt < l;
      if (!r.hidden && r.classList.contains('kr-parent') && !r.classList.contains('kr-open')) closedAt = l;
    }
  }

  function toggleNode(tree, li) {
    if (!li.classList.contains('kr-parent') || li.classList.contains('kr-wait')) return;
    changed.add(tree.id);
    if (!li.classList.contains('kr-lazy')) {
      li.classList.toggle('kr-open');
      showKids(li);
      return;
    }
    li.classList.add('kr-open', 'kr-wait');
    post({ form: formOf(tree)?.id || '', control: tree.id, event: 'expand', args: { node: li.dataset.i, v: tree.dataset.v },
           done: () => { if (li.classList.contains('kr-wait')) li.classList.remove('kr-wait', 'kr-open'); } });
  }

  // An answer that changes some nodes: each node's row again, and the rows of children sent only now.
  function patchTree(id, p) {
    const tree = document.getElementById(id);
    if (!tree || tree.dataset.v !== String(p.v)) return;
    for (const o of p.nodes) {
      const li = tree.querySelector(`li.kr-node[data-i="${o.i}"]`);
      const now = li && fragment(o.r).firstElementChild;
      if (!now) continue;
      const wasOpen = li.classList.contains('kr-open');
      li.className = now.className;
      li.replaceChildren(...now.childNodes);
      if (o.k) li.after(fragment(o.k));
      if (o.k || wasOpen !== li.classList.contains('kr-open')) showKids(li);
    }
  }

  function focusFirst(layer) {
    const f = layer.querySelector('input:not([disabled]):not([readonly]), textarea, select, button:not(.kr-close)');
    if (f) f.focus();
  }

  function afterRender() {
    syncTimers();
    for (const el of document.querySelectorAll('.kr-html[data-scroll="end"]')) el.scrollTop = el.scrollHeight;
    for (const [form, m] of masks) paintMask(form, m.text);
  }

  function command(c) {
    switch (c.t) {
      case 'msg': messageBox(c); break;
      case 'mask': if (c.on) showMask(c.f, c.text, false); else hideMask(c.f); break;
      case 'open': window.open(c.url, '_blank', 'noopener'); break;
      case 'download': {
        const a = document.createElement('a');
        a.href = c.url;
        a.download = c.name || '';
        document.body.appendChild(a);
        a.click();
        a.remove();
        break;
      }
      case 'upload': uploadWindow(c); break;
      case 'tab': showSheet(c.id, c.sheet); break;
      default: break;
    }
  }

  // ---- masks, boxes, upload window ----------------------------------------------------------------------------
  // What a page's mask covers: the control the page names, else the whole page.
  const maskHost = (form) => (form.dataset.maskOn && document.getElementById(form.dataset.maskOn)) || form;

  function paintMask(formId, text) {
    const form = document.getElementById(formId);
    if (!form) return;
    const host = maskHost(form);
    let m = host.querySelector(':scope > .kr-mask');
    if (!m) {
      m = document.createElement('div');
      m.className = 'kr-mask';
      m.setAttribute('data-mask-of', form.dataset.name || '');
      m.appendChild(document.createElement('span'));
      host.appendChild(m);
    }
    m.firstChild.textContent = text || 'Loading...';
  }

  function showMask(formId, text, byEvent) {
    const had = masks.get(formId);
    masks.set(formId, { text, byEvent: byEvent && !(had && !had.byEvent) });
    paintMask(formId, text);
  }

  function hideMask(formId) {
    masks.delete(formId);
    const form = document.getElementById(formId);
    if (form) maskHost(form).querySelector(':scope > .kr-mask')?.remove();
  }

  function layer(cls) {
    const l = document.createElement('div');
    l.className = `kr-layer ${cls}`;
    layers.appendChild(l);
    return l;
  }

  function messageBox(c) {
    const l = layer('kr-msglayer');
    const box = document.createElement('div');
    box.className = `kr-msgbox kr-${c.kind || 'info'}`;
    box.setAttribute('role', 'alertdialog');
    if (!c.local) box.dataset.dialog = String(c.id);
    const text = document.createElement('div');
    text.className = 'kr-msgtext';
    text.textContent = c.text;   // text, never markup
    const buttons = document.createElement('div');
    buttons.className = 'kr-msgbuttons';
    for (const name of c.buttons) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = LABEL[name] || name;
      b.dataset.result = String(RESULT[name] || 1);
      b.addEventListener('click', () => {
        l.remove();
        if (!c.local) post({ event: 'dialog', args: { id: String(c.id), result: b.dataset.result } });
      });
      buttons.appendChild(b);
    }
    box.append(text, buttons);
    l.appendChild(box);
    buttons.firstChild?.focus();
  }

  // The upload window: its texts come with the command; the file is checked against the largest size before it
  // is sent, and the window stays open, telling how the upload goes, until the answer has come.
  function uploadWindow(c) {
    const texts = { upload: 'Upload', cancel: 'Cancel', browse: 'Browse...', noFile: 'No file selected',
                    uploading: 'Uploading...', wait: 'Please wait', processing: 'Processing...',
                    failed: 'Upload error', timeout: 'Timeout occurred...',
                    tooBig: 'File is bigger than maximum allowed size', ...(c.texts || {}) };
    const l = layer('kr-uploadlayer');
    const box = document.createElement('div');
    box.className = 'kr-msgbox kr-upload';
    box.dataset.upload = c.c;
    const title = document.createElement('div');
    title.className = 'kr-title';
    title.textContent = c.title || texts.upload;
    const input = document.createElement('input');
    input.type = 'file';
    input.hidden = true;
    if (c.accept) input.accept = c.accept;
    const chooser = document.createElement('div');
    chooser.className = 'kr-chooser';
    const browse = document.createElement('button');
    browse.type = 'button';
    browse.className = 'kr-browse';
    browse.textContent = texts.browse;
    const chosen = document.createElement('span');
    chosen.className = 'kr-chosen';
    chosen.textContent = texts.noFile;
    chooser.append(browse, chosen, input);
    const status = document.createElement('div');
    status.className = 'kr-upstatus';
    status.setAttribute('role', 'status');
    const buttons = document.createElement('div');
    buttons.className = 'kr-msgbuttons';
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = texts.upload;
    ok.dataset.result = '1';
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.textContent = texts.cancel;
    cancel.dataset.result = '2';
    const say = (line, error) => {
      status.textContent = line;
      status.classList.toggle('kr-uperror', !!error);
    };
    const working = (on) => { ok.disabled = on; cancel.disabled = on; browse.disabled = on; };
    browse.addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
      const file = input.files && input.files[0];
      chosen.textContent = file ? file.name : texts.noFile;
      say('');
    });
    ok.addEventListener('click', () => {
      const file = input.files && input.files[0];
      if (!file) { say(texts.noFile, true); return; }
      if (c.max && file.size > c.max) { say(texts.tooBig, true); return; }
      working(true);
      say(`${texts.uploading} ${texts.wait}`);
      post({ form: c.f, control: c.c, event: 'upload', file,
             sent: () => say(texts.processing),
             failed: (e) => { working(false); say(e.kind === 'timeout' ? texts.timeout : texts.failed, true); },
             done: () => { if (!ok.disabled) return; l.remove(); } });
    });
    cancel.addEventListener('click', () => {
      l.remove();
      post({ form: c.f, control: c.c, event: 'uploadcancel' });
    });
    buttons.append(ok, cancel);
    box.append(title, chooser, status, buttons);
    l.appendChild(box);
  }

  function showSheet(pagesId, sheetId) {
    const pages = document.getElementById(pagesId);
    if (!pages) return;
    for (const t of pages.querySelectorAll(':scope > .kr-tabs > .kr-tab')) t.classList.toggle('kr-on', t.dataset.sheet === sheetId);
    for (const s of pages.querySelectorAll(':scope > .kr-sheets > .kr-sheet')) s.classList.toggle('kr-on', s.id === sheetId);
  }

  // ---- timers -------------------------------------------------------------------------------------------------
  function syncTimers() {
    const seen = new Set();
    for (const el of document.querySelectorAll('.kr-timer')) {
      seen.add(el.id);
      const interval = Math.max(1, Number(el.dataset.interval) || 1000);
      const enabled = el.dataset.enabled === '1';
      let t = timers.get(el.id);
      if (!t) {
        t = { handle: 0, interval, pending: false };
        timers.set(el.id, t);
      }
      if (!enabled) {
        clearTimeout(t.handle);
        t.handle = 0;
        continue;
      }
      if (t.pending || (t.handle && t.interval === interval)) continue;
      clearTimeout(t.handle);
      t.interval = interval;
      t.handle = setTimeout(() => tick(el.id), interval);
    }
    for (const [id, t] of timers) {
      if (!seen.has(id)) {
        clearTimeout(t.handle);
        timers.delete(id);
      }
    }
  }

  // A tick is an ordinary event; the next one is scheduled after its answer, if the timer is still on.
  function tick(id) {
    const t = timers.get(id);
    const el = document.getElementById(id);
    if (!t || !el) return;
    t.handle = 0;
    t.pending = true;
    const form = formOf(el);
    post({ form: form ? form.id : '', control: id, event: 'timer', done: () => { t.pending = false; syncTimers(); } });
  }

  // ---- number edits -------------------------------------------------------------------------------------------
  // A number edit holds a leading minus, digits and one decimal separator followed by at most its precision of
  // decimals; "." typed stands for the separator. Other input is refused: the text goes back to what it held.
  const numberTexts = new WeakMap();
  function takeNumber(input) {
    const sep = input.dataset.sep || '.';
    const prec = Number(input.dataset.prec) || 0;
    let text = input.value;
    if (sep !== '.') text = text.split('.').join(sep);
    const esc = sep.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const pattern = new RegExp(prec > 0 ? `^-?\\d*(?:${esc}\\d{0,${prec}})?$` : '^-?\\d*$');
    if (pattern.test(text)) {
      if (text !== input.value) {
        const at = input.selectionStart;
        input.value = text;
        input.setSelectionRange(at, at);
      }
      numberTexts.set(input, text);
      return true;
    }
    const before = numberTexts.has(input) ? numberTexts.get(input) : input.defaultValue;
    const at = Math.max(0, (input.selectionStart ?? before.length) - (input.value.length - before.length));
    input.value = before;
    input.setSelectionRange(at, at);
    return false;
  }

  // ---- grid sizes -----------------------------------------------------------------------------------------------
  // A grid with data-colsize / data-rowsize lets the user drag a title's right edge or a row's lower edge. A column
  // width the user gave stays over redraws of the grid for as long as the server keeps that column's width; rows
  // are drawn anew with their data.
  const gridSizes = new Map();   // grid id -> Map(col -> [server width, user width])
  const EDGE = 5;

  function sizesOf(grid) {
    if (!gridSizes.has(grid.id)) gridSizes.set(grid.id, new Map());
    return gridSizes.get(grid.id);
  }

  function tableWidth(grid) {
    const table = grid.querySelector('table');
    if (!table) return;
    let w = 0;
    for (const col of table.querySelectorAll(':scope > colgroup > col')) w += parseFloat(col.style.width) || 0;
    table.style.width = `${w}px`;
  }

  function keepSizes(grid) {
    const s = gridSizes.get(grid.id);
    if (!s) return;
    for (const col of grid.querySelectorAll(':scope > table > colgroup > col')) {
      const kept = s.get(col.dataset.c);
      if (!kept) continue;
      if (kept[0] === col.dataset.w) col.style.width = kept[1];
      else s.delete(col.dataset.c);
    }
    tableWidth(grid);
  }

  function gridEdge(e) {
    if (!(e.target instanceof Element)) return null;
    const grid = e.target.closest('.kr-grid');
    const cell = e.target.closest('th, td');
    if (!grid || !cell) return null;
    const r = cell.getBoundingClientRect();
    if (cell.tagName === 'TH' && grid.dataset.colsize && e.clientX >= r.right - EDGE) return { grid, cell, kind: 'col' };
    if (cell.tagName === 'TD' && grid.dataset.rowsize && e.clientY >= r.bottom - EDGE) return { grid, cell, kind: 'row' };
    return null;
  }

  let sizing = null;
  document.addEventListener('pointermove', (e) => {
    if (sizing) {
      const size = Math.max(8, sizing.start + (sizing.kind === 'col' ? e.clientX - sizing.x : e.clientY - sizing.y));
      if (sizing.kind === 'col') { sizing.col.style.width = `${size}px`; tableWidth(sizing.grid); }
      else sizing.row.style.height = `${size}px`;
      return;
    }
    const edge = gridEdge(e);
    const grid = e.target instanceof Element ? e.target.closest('.kr-grid') : null;
    if (grid) grid.style.cursor = edge ? (edge.kind === 'col' ? 'col-resize' : 'row-resize') : '';
  });
  document.addEventListener('pointerdown', (e) => {
    const edge = gridEdge(e);
    if (!edge) return;
    e.preventDefault();
    const { grid, cell, kind } = edge;
    if (kind === 'col') {
      const col = grid.querySelector(`:scope > table > colgroup > col[data-c="${cell.dataset.c}"]`);
      if (!col) return;
      sizing = { kind, grid, col, from: col.dataset.w, start: cell.getBoundingClientRect().width, x: e.clientX };
    } else {
      const row = cell.closest('tr');
      sizing = { kind, grid, row, start: row.getBoundingClientRect().height, y: e.clientY };
    }
  });
  document.addEventListener('pointerup', () => {
    if (sizing && sizing.kind === 'col') sizesOf(sizing.grid).set(sizing.col.dataset.c, [sizing.from, sizing.col.style.width]);
    sizing = null;
  });

  // ---- browser events -----------------------------------------------------------------------------------------
  const control = (target) => target.closest('[data-name][id]:not(.kr-tab)');

  document.addEventListener('click', (e) => {
    const target = e.target;
    if (!(target instanceof Element) || target.closest('.kr-msgbox')) return;
    const close = target.closest('[data-close]');
    if (close) {
      const form = formOf(close);
      if (form) post({ form: form.id, event: 'close' });
      return;
    }
    const tab = target.closest('.kr-tab');
    if (tab) {
      const pages = tab.closest('.kr-pages');
      showSheet(pages.id, tab.dataset.sheet);
      fire(pages, 'tab', { index: tab.dataset.index });
      return;
    }
    const collapse = target.closest('.kr-collapse');
    if (collapse) {
      const panel = collapse.closest('.kr-panel');
      panel.classList.toggle('kr-collapsed');
      changed.add(panel.id);
      return;
    }
    const tree = target.closest('.kr-tree');
    if (tree) {
      const li = target.closest('li.kr-node');
      if (!li) return;
      if (target.closest('.kr-tw')) {
        toggleNode(tree, li);
        return;
      }
      if (li.classList.contains('kr-off')) return;
      tree.querySelectorAll('li.kr-sel').forEach((n) => n.classList.remove('kr-sel'));
      li.classList.add('kr-sel');
      changed.add(tree.id);
      if (wants(tree, 'click')) fire(tree, 'click', { node: li.dataset.i, v: tree.dataset.v });
      return;
    }
    const grid = target.closest('.kr-grid');
    if (grid) {
      const tr = target.closest('tbody tr');
      if (!tr) return;
      grid.querySelectorAll('tr.kr-cur').forEach((r) => r.classList.remove('kr-cur'));
      tr.classList.add('kr-cur');
      changed.add(grid.id);
      const td = target.closest('td');
      if (wants(grid, 'click')) fire(grid, 'click', { row: tr.dataset.r, col: td ? td.dataset.c : '0', v: grid.dataset.v });
      return;
    }
    const el = control(target);
    if (!el || el.dataset.val === 'check' || el.classList.contains('kr-disabled')) return;
    if (el.tagName === 'BUTTON' && el.disabled) return;
    if (wants(el, 'click')) fire(el, 'click');
  });

  document.addEventListener('dblclick', (e) => {
    const target = e.target;
    if (!(target instanceof Element) || target.closest('.kr-msgbox')) return;
    const tree = target.closest('.kr-tree');
    if (tree) {
      const li = target.closest('li.kr-node');
      if (!li || li.classList.contains('kr-off')) return;
      if (wants(tree, 'dblclick')) fire(tree, 'dblclick', { node: li.dataset.i, v: tree.dataset.v });
      else toggleNode(tree, li);
      return;
    }
    const grid = target.closest('.kr-grid');
    if (grid) {
      const tr = target.closest('tbody tr');
      const td = target.closest('td');
      if (tr && wants(grid, 'dblclick')) fire(grid, 'dblclick', { row: tr.dataset.r, col: td ? td.dataset.c : '0', v: grid.dataset.v });
      return;
    }
    const el = control(target);
    if (el && !el.classList.contains('kr-disabled') && wants(el, 'dblclick')) fire(el, 'dblclick');
  });

  document.addEventListener('input', (e) => {
    const el = e.target instanceof Element ? control(e.target) : null;
    if (!el || !el.dataset.val) return;
    if (el.classList.contains('kr-number') && !takeNumber(e.target)) return;
    changed.add(el.id);
    if (el.dataset.val === 'text' && wants(el, 'change')) {
      clearTimeout(debounce.get(el.id));
      debounce.set(el.id, setTimeout(() => { debounce.delete(el.id); fire(el, 'change'); }, 300));
    }
  });

  document.addEventListener('change', (e) => {
    const el = e.target instanceof Element ? control(e.target) : null;
    if (!el || !el.dataset.val) return;
    changed.add(el.id);
    if (el.dataset.val === 'check' || el.dataset.val === 'index' || el.dataset.val === 'indices') {
      if (wants(el, 'change')) fire(el, 'change');
      if (wants(el, 'click')) fire(el, 'click');
    }
  });

  document.addEventListener('keyup', (e) => {
    const el = e.target instanceof Element ? control(e.target) : null;
    if (!el || !wants(el, 'keyup')) return;
    changed.add(el.id);
    const loads = el.dataset.searchMask && (e.keyCode === 13 || e.target.value === '');
    fire(el, 'keyup', { key: String(e.keyCode), shift: e.shiftKey ? '1' : '0', ctrl: e.ctrlKey ? '1' : '0', alt: e.altKey ? '1' : '0' },
         loads ? el.dataset.searchMask : el.dataset.mask);
  });

  document.addEventListener('keydown', (e) => {
    if (boot.noRefresh && (e.key === 'F5' || ((e.ctrlKey || e.metaKey) && (e.key === 'r' || e.key === 'R')))) {
      e.preventDefault();
      return;
    }
    if (e.key !== 'Enter' || !(e.target instanceof Element)) return;
    const box = e.target.closest('.kr-msgbox');
    if (box) return;
    if (e.target.tagName === 'TEXTAREA' || e.target.tagName === 'BUTTON') return;
    const el = control(e.target);
    if (el && wants(el, 'keyup')) return;   // the box's own key handler takes Enter
    const form = formOf(e.target);
    const def = form && form.dataset.default ? document.getElementById(form.dataset.default) : null;
    if (def && !def.disabled && wants(def, 'click')) {
      e.preventDefault();
      if (el) changed.add(el.id);
      fire(def, 'click');
    }
  });

  if (boot.noContextMenu) document.addEventListener('contextmenu', (e) => e.preventDefault());

  if (boot.backWarn) {
    history.pushState({ kr: 1 }, '', location.href);
    window.addEventListener('popstate', () => {
      history.pushState({ kr: 1 }, '', location.href);
      if (!document.querySelector('.kr-backwarn')) {
        const l = layer('kr-msglayer kr-backwarn');
        const box = document.createElement('div');
        box.className = 'kr-msgbox kr-warning';
        const text = document.createElement('div');
        text.className = 'kr-msgtext';
        text.textContent = boot.backWarnText;
        const ok = document.createElement('button');
        ok.type = 'button';
        ok.textContent = 'OK';
        ok.addEventListener('click', () => l.remove());
        const buttons = document.createElement('div');
        buttons.className = 'kr-msgbuttons';
        buttons.appendChild(ok);
        box.append(text, buttons);
        l.appendChild(box);
      }
    });
    window.addEventListener('beforeunload', (e) => {
      if (leaving) return;
      e.preventDefault();
      e.returnValue = '';
    });
  }

  let resizeTimer = 0;
  const reportSize = () => post({ event: 'resize', args: { w: String(window.innerWidth), h: String(window.innerHeight) } });
  window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(reportSize, 150);
  });

  if (boot.ended) {
    leaving = true;
    location.reload();
    return;
  }
  afterRender();
  for (const c of boot.commands || []) command(c);
  reportSize();
})();
