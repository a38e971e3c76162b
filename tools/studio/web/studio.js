// glZEPH Studio page: the timeline as bars by depth over the soundtrack's waveform and the tempo's
// bar/beat grid, the soundtrack's spectrum under them, an inspector for the selected layer and
// effect, and the engine's playhead.
// The server keeps the text files and the undo history; the page only asks for edits.

const token = document.body.dataset.token;
const $ = (id) => document.getElementById(id);
const MODES = { 0: 'constant', 1: 'linear', 2: 'spline', 3: 'sine', 100: 'spectrum' };
const ROW = 20;
// httplib on Debian 12 has no WebSocket: the playhead polls the engine's position instead.
const POLL_MS = 200;
const RELOAD_MS = 2000;

const state = {
  timeline: null, schema: null, peaks: null, spectrum: null,
  pxPerSecond: 12, scroll: 0,
  selected: -1, effect: -1, curveParam: -1,
  position: null, paused: false, connected: false,
};

async function api(path, body) {
  const options = { headers: { 'X-Studio-Token': token } };
  if (body !== undefined) {
    options.method = 'POST';
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  const response = await fetch(path, options);
  let json = {};
  try { json = await response.json(); } catch { json = { error: `HTTP ${response.status}` }; }
  if (!response.ok && !json.error) json.error = `HTTP ${response.status}`;
  return json;
}

function say(text, kind = 'info') {
  const m = $('message');
  m.textContent = text;
  m.className = kind;
}

function fileHash(name) {
  const file = state.timeline.files.find((f) => f.name === name);
  return file ? file.hash : '';
}

// Counts the timelines taken in: a reply to a look at the files that was asked before an edit's
// reply came is older than what the page shows, and is dropped.
let timelineVersion = 0;

function setTimeline(timeline) {
  timelineVersion++;
  state.timeline = timeline;
  if (!timeline.compiled) {
    say(`does not compile: ${timeline.error}`, 'error');
    return;
  }
  if (state.selected >= timeline.layers.length) state.selected = -1;
  render();
}

// ---------------------------------------------------------------- drawing
const x = (seconds) => (seconds - state.scroll) * state.pxPerSecond;
const secondsAt = (px) => px / state.pxPerSecond + state.scroll;

function depthRows() {
  const depths = [...new Set(state.timeline.layers.map((l) => l.depth))].sort((a, b) => a - b);
  return new Map(depths.map((d, i) => [d, i]));
}

function drawRuler() {
  const c = $('ruler');
  c.width = c.clientWidth;
  const g = c.getContext('2d');
  g.clearRect(0, 0, c.width, c.height);
  g.fillStyle = '#aab';
  g.font = '10px sans-serif';
  const tempo = state.timeline.tempo;
  if (tempo) {
    const bar = 60 / tempo.bpm * tempo.beatsPerBar;
    const first = Math.floor((state.scroll - tempo.offset) / bar);
    for (let b = first; tempo.offset + b * bar < secondsAt(c.width); b++) {
      const px = x(tempo.offset + b * bar);
      if (b % Math.max(1, Math.round(40 / (bar * state.pxPerSecond))) === 0) g.fillText(`${b + 1}`, px + 2, 10);
      g.fillRect(px, 12, 1, 16);
    }
  } else {
    for (let s = Math.floor(state.scroll); s < secondsAt(c.width); s++) {
      if (s % 5 === 0) g.fillText(`${s}s`, x(s) + 2, 10);
      g.fillRect(x(s), s % 5 === 0 ? 12 : 20, 1, 16);
    }
  }
  g.fillStyle = '#fc6';
  for (const mark of state.timeline.marks) g.fillRect(x(mark) - 1, 0, 3, 28);
}

function drawGrid(height) {
  const c = $('grid');
  c.width = $('tracks').clientWidth;
  c.height = height;
  const g = c.getContext('2d');
  g.clearRect(0, 0, c.width, c.height);
  if (state.peaks) {
    g.fillStyle = '#2c3a2c';
    const { perSecond, peaks } = state.peaks;
    for (let px = 0; px < c.width; px++) {
      const from = Math.floor(secondsAt(px) * perSecond), to = Math.floor(secondsAt(px + 1) * perSecond);
      let peak = 0;
      for (let i = Math.max(0, from); i <= to && i < peaks.length; i++) peak = Math.max(peak, peaks[i]);
      const h = peak / 255 * c.height;
      g.fillRect(px, (c.height - h) / 2, 1, h);
    }
  }
  const tempo = state.timeline.tempo;
  if (tempo) {
    const beat = 60 / tempo.bpm;
    if (beat * state.pxPerSecond >= 4) {
      let n = Math.floor((state.scroll - tempo.offset) / beat);
      for (; tempo.offset + n * beat < secondsAt(c.width); n++) {
        g.fillStyle = n % tempo.beatsPerBar === 0 ? '#4a4f60' : '#2a2d36';
        g.fillRect(x(tempo.offset + n * beat), 0, 1, c.height);
      }
    }
  }
}

// Dark blue for quiet through red to pale yellow for loud, one colour for each level 0..255.
const SPECTRUM_COLOURS = Array.from({ length: 256 }, (_, level) => {
  const v = level / 255;
  return [Math.min(255, 40 + 400 * v * v), Math.max(0, Math.min(255, 420 * (v - 0.45))), Math.round(70 + 110 * Math.sin(Math.PI * Math.min(1, v * 1.4)))];
});

// The spectrum strip: each pixel column shows the loudest level of each band over the time it
// covers, low bands at the bottom, on the same time axis as the bars and the grid.
function drawSpectrum() {
  const c = $('spectrum');
  c.hidden = !state.spectrum;
  if (!state.spectrum) return;
  c.width = c.clientWidth;
  const g = c.getContext('2d');
  const { perSecond, bands, levels } = state.spectrum;
  const columns = Math.floor(levels.length / bands);
  const image = g.createImageData(c.width, c.height);
  const column = new Uint8Array(bands);
  for (let px = 0; px < c.width; px++) {
    const from = Math.max(0, Math.floor(secondsAt(px) * perSecond));
    const to = Math.min(columns, Math.max(from + 1, Math.ceil(secondsAt(px + 1) * perSecond)));
    if (from >= to) continue;
    column.fill(0);
    for (let i = from; i < to; i++)
      for (let b = 0; b < bands; b++) column[b] = Math.max(column[b], levels[i * bands + b]);
    for (let y = 0; y < c.height; y++) {
      const [r, gr, bl] = SPECTRUM_COLOURS[column[Math.floor((c.height - 1 - y) * bands / c.height)]];
      const at = (y * c.width + px) * 4;
      image.data[at] = r; image.data[at + 1] = gr; image.data[at + 2] = bl; image.data[at + 3] = 255;
    }
  }
  g.putImageData(image, 0, 0);
  // Where the music ends on the strip, for the browser test.
  c.dataset.endPx = x(columns / perSecond);
}

function render() {
  const t = state.timeline;
  if (!t || !t.compiled) return;
  const rows = depthRows();
  const box = $('layers');
  box.replaceChildren();
  for (const [depth, row] of rows) {
    const label = document.createElement('div');
    label.className = 'depth-label';
    label.style.top = `${row * ROW + 2}px`;
    label.textContent = depth;
    box.append(label);
  }
  t.layers.forEach((layer, index) => {
    const bar = document.createElement('div');
    bar.className = 'layer' + (layer.enabled ? '' : ' disabled') + (index === state.selected ? ' selected' : '');
    bar.dataset.layer = index;
    bar.style.left = `${x(layer.start)}px`;
    bar.style.width = `${Math.max(3, layer.length * state.pxPerSecond)}px`;
    bar.style.top = `${rows.get(layer.depth) * ROW + 2}px`;
    bar.textContent = layer.name;
    bar.title = `${layer.name} — ${layer.file}:${layer.line}`;
    bar.addEventListener('mousedown', (event) => dragLayer(event, bar, layer, index));
    box.append(bar);
  });
  const height = Math.max(rows.size * ROW + 4, $('tracks').clientHeight);
  box.style.height = `${height}px`;
  $('playhead').style.height = `${height}px`;
  drawRuler();
  drawStrip();
  drawGrid(height);
  drawSpectrum();
  drawPlayhead();
  renderInspector();
}

// Snapped to the tempo's beats when there is a tempo, else to frames; rounded so that the text
// written back reads as typed.
function snap(seconds) {
  const tempo = state.timeline.tempo;
  const step = tempo ? 60 / tempo.bpm : 1 / 60;
  const origin = tempo ? tempo.offset : 0;
  return Math.max(0, Number((origin + Math.round((seconds - origin) / step) * step).toFixed(6)));
}

// A press selects the layer; dragging it sideways moves its start (on the beat grid), up or down
// its depth: onto another row's depth, or one below the lowest or above the highest row.
function dragLayer(event, bar, layer, index) {
  const fromX = event.clientX, fromY = event.clientY;
  const rows = depthRows();
  const depths = [...rows.keys()];
  const row = rows.get(layer.depth);
  let moved = false;
  const depthAt = (dy) => {
    const to = row + Math.round(dy / ROW);
    if (to < 0) return Math.max(0, depths[0] - 1);
    if (to >= depths.length) return Math.min(255, depths[depths.length - 1] + 1);
    return depths[to];
  };
  const move = (e) => {
    moved = moved || Math.abs(e.clientX - fromX) > 3 || Math.abs(e.clientY - fromY) > 3;
    if (!moved) return;
    bar.style.left = `${x(snap(layer.start + (e.clientX - fromX) / state.pxPerSecond))}px`;
    bar.style.top = `${(row + Math.round((e.clientY - fromY) / ROW)) * ROW + 2}px`;
    bar.textContent = `${layer.name} (depth ${depthAt(e.clientY - fromY)})`;
  };
  const up = async (e) => {
    document.removeEventListener('mousemove', move);
    document.removeEventListener('mouseup', up);
    if (state.selected !== index) { state.effect = -1; state.curveParam = -1; }
    state.selected = index;
    const start = snap(layer.start + (e.clientX - fromX) / state.pxPerSecond);
    const depth = depthAt(e.clientY - fromY);
    if (!moved || (start === layer.start && depth === layer.depth)) { render(); return; }
    // Two settings, two edits: each its own line, each undone on its own.
    if (depth !== layer.depth) await edit({ kind: 'layer', file: layer.file, layer: index, field: 'depth', value: depth });
    if (start !== layer.start) await edit({ kind: 'layer', file: layer.file, layer: index, field: 'start', value: start });
  };
  document.addEventListener('mousemove', move);
  document.addEventListener('mouseup', up);
}

// ---------------------------------------------------------------- pictures
// Small frames along the visible span, drawn by the engine on the server (which keeps them by
// timeline content and frame), asked for one at a time; a newer view stops an older one's.
const PICTURE_EVERY_PX = 100;
let stripGeneration = 0;

async function drawStrip() {
  const strip = $('strip');
  if (strip.hidden) return;
  const generation = ++stripGeneration;
  strip.replaceChildren();
  const slots = [];
  for (let px = 0; px < strip.clientWidth; px += PICTURE_EVERY_PX) {
    const frame = Math.round(Math.min(state.timeline.end, secondsAt(px + 40)) * 60);
    const slot = document.createElement('div');
    slot.className = 'pending';
    slot.style.left = `${px}px`;
    slot.textContent = `${(frame / 60).toFixed(2)} s`;
    strip.append(slot);
    slots.push([slot, frame]);
  }
  for (const [slot, frame] of slots) {
    if (generation !== stripGeneration) return;
    const url = `/api/frame?seconds=${frame / 60}&token=${token}`;
    const img = document.createElement('img');
    const loaded = await new Promise((resolve) => {
      img.onload = () => resolve(true);
      img.onerror = () => resolve(false);
      img.src = url;
    });
    if (generation !== stripGeneration) return;
    if (!loaded) {
      const reply = await api(`/api/frame?seconds=${frame / 60}`);
      say(`pictures: ${reply.error ?? 'not drawn'}`, 'error');
      return;
    }
    img.style.left = slot.style.left;
    img.dataset.frame = frame;
    img.title = `${(frame / 60).toFixed(2)} s: click to seek`;
    img.addEventListener('click', () => seek(frame / 60));
    slot.replaceWith(img);
  }
}

// ---------------------------------------------------------------- export
const EXPORT_POLL_MS = 1000;

async function startExport() {
  const body = { name: $('export-name').value.trim() };
  if ($('export-range').value === 'layer') {
    const layer = state.timeline.layers[state.selected];
    if (!layer) { say('export: select a layer for its span', 'error'); return; }
    Object.assign(body, { from: layer.start, to: layer.start + layer.length });
  }
  const reply = await api('/api/export', body);
  if (reply.error) { say(`export: ${reply.error}`, 'error'); return; }
  $('export').disabled = true;
  const poll = setInterval(async () => {
    const status = await api('/api/export');
    if (status.running) {
      say(`export of ${status.file}: ${Math.round(status.seconds)} s, ${(status.bytes / 1e6).toFixed(1)} MB written`, 'info');
      return;
    }
    clearInterval(poll);
    $('export').disabled = false;
    if (status.done) say(`exported ${status.file}: ${status.report}`, 'info');
    else say(`export of ${status.file} failed: ${status.error}`, 'error');
  }, EXPORT_POLL_MS);
}

function drawPlayhead() {
  const seconds = state.position ?? 0;
  $('playhead').style.left = `${x(seconds)}px`;
  $('clock').textContent = `${seconds.toFixed(2)} s`;
}

// ---------------------------------------------------------------- inspector
function schemaOf(effect) {
  if (!state.schema) return null;
  return state.schema.commands.find((c) => c.command === effect.command && c.subCommand === effect.subCommand) ?? null;
}

function input(value, onChange, label) {
  const field = document.createElement('input');
  field.value = value;
  field.setAttribute('aria-label', label);
  // An emptied field is not 0: only a number is sent.
  field.addEventListener('change', () => {
    if (field.value.trim() === '' || !Number.isFinite(Number(field.value))) { say(`${label}: not a number`, 'error'); return; }
    onChange(field.value);
  });
  return field;
}

function row(table, ...cells) {
  const tr = table.insertRow();
  for (const cell of cells) {
    const td = tr.insertCell();
    if (cell instanceof Node) td.append(cell); else td.textContent = cell;
  }
  return tr;
}

function renderInspector() {
  const pane = $('inspector');
  pane.replaceChildren();
  const index = state.selected;
  if (index < 0) { pane.innerHTML = '<p class="hint">Select a layer.</p>'; return; }
  const layer = state.timeline.layers[index];
  const title = document.createElement('h3');
  title.textContent = layer.name;
  const where = document.createElement('div');
  where.className = 'meta';
  where.textContent = `${layer.file}:${layer.line}`;
  pane.append(title, where);

  const settings = document.createElement('table');
  const layerEdit = (field) => (text) => edit({ kind: 'layer', file: layer.file, layer: index, field, value: Number(text) });
  row(settings, 'start (s)', input(layer.start, layerEdit('start'), 'start'));
  row(settings, 'length (s)', input(layer.length, layerEdit('length'), 'length'));
  row(settings, 'depth', input(layer.depth, layerEdit('depth'), 'depth'));
  const enabled = document.createElement('input');
  enabled.type = 'checkbox';
  enabled.checked = layer.enabled;
  enabled.addEventListener('change', () => edit({ kind: 'layer', file: layer.file, layer: index, field: 'enabled', value: enabled.checked ? 1 : 0 }));
  row(settings, 'enabled', enabled);
  pane.append(settings);
  const actions = document.createElement('div');
  for (const [label, kind] of [['Duplicate', 'layer-duplicate'], ['Delete layer', 'layer-delete']]) {
    const button = document.createElement('button');
    button.textContent = label;
    button.dataset.action = kind;
    button.addEventListener('click', () => {
      if (kind === 'layer-delete') { state.selected = -1; state.effect = -1; state.curveParam = -1; }
      edit({ kind, file: layer.file, layer: index, value: 0 });
    });
    actions.append(button);
  }
  pane.append(actions);

  layer.effects.forEach((effect, e) => {
    const item = document.createElement('div');
    item.className = 'effect' + (e === state.effect ? ' selected' : '');
    item.dataset.effect = e;
    item.textContent = `${effect.command} ${effect.subCommand}`;
    item.addEventListener('click', () => { state.effect = e; state.curveParam = -1; renderInspector(); });
    pane.append(item);
  });
  if (state.effect < 0 || state.effect >= layer.effects.length) return;

  const effect = layer.effects[state.effect];
  const schema = schemaOf(effect);
  if (schema) {
    const meaning = document.createElement('p');
    meaning.className = 'meta';
    meaning.textContent = schema.meaning;
    pane.append(meaning);
  }
  const params = document.createElement('table');
  params.id = 'params';
  effect.params.forEach((param, p) => {
    const info = schema?.params.find((s) => s.name === param.name);
    const range = info && info.lo !== null ? `, range ${info.lo} to ${info.hi}` : '';
    const meta = document.createElement('div');
    meta.className = 'meta';
    meta.textContent = `${MODES[param.mode] ?? `mode ${param.mode}`}${info?.unit ? `, ${info.unit}` : ''}${range}${info ? ` — ${info.meaning}` : ''}`;
    let control;
    if (param.mode === 0 && param.text === '') {
      control = input(param.value, (text) => edit({ kind: 'param', file: layer.file, layer: index, effect: state.effect, param: p, value: Number(text) }), param.name);
    } else if (param.mode === 1 || param.mode === 2) {
      control = document.createElement('button');
      control.textContent = `${param.keys.length} keys: curve`;
      control.addEventListener('click', () => { state.curveParam = p; renderInspector(); });
    } else {
      control = document.createTextNode(param.text !== '' ? `"${param.text}"` : String(param.value));
    }
    const name = document.createElement('span');
    name.textContent = param.name;
    name.title = `${param.file}:${param.line}`;
    const tr = row(params, name, control);
    tr.dataset.param = param.name;
    tr.cells[1].append(meta);
  });
  pane.append(params);
  if (state.curveParam >= 0 && state.curveParam < effect.params.length) pane.append(curveView(layer, index, effect, state.curveParam));
}

// The bounds a key's value is held in: the parameter's own min and max when the file gives them
// (the engine clamps to those), else the schema's useful range; null where there is none.
function valueBounds(param, info) {
  return [param.min ?? info?.lo ?? null, param.max ?? info?.hi ?? null];
}

// A place within a layer (0 to 1) snapped to the beat grid of the music (to frames without a
// tempo), as the layer plays it from its start.
function snapPlace(layer, f) {
  if (!(layer.length > 0)) return f;
  const seconds = snap(layer.start + f * layer.length) - layer.start;
  return Math.min(1, Math.max(0, Number((seconds / layer.length).toFixed(6))));
}

// A key curve: keys as dots over the layer's span. Drag a key to a new place and value (its
// place snaps to the beats unless Shift is held), double-click an empty spot to add a key there,
// double-click a key (or select it and press Delete) to remove it. Values stay within the bounds
// drawn as dashed lines.
function curveView(layer, index, effect, p) {
  const param = effect.params[p];
  const info = schemaOf(effect)?.params.find((s) => s.name === param.name);
  const [minValue, maxValue] = valueBounds(param, info);
  const values = param.keys.map((k) => k[1]);
  let lo = Math.min(...values, minValue ?? Infinity);
  let hi = Math.max(...values, maxValue ?? -Infinity);
  if (!(hi > lo)) { lo -= 1; hi += 1; }
  const c = document.createElement('canvas');
  c.className = 'curve';
  c.id = 'curve';
  c.tabIndex = 0;
  c.width = 360; c.height = 160;
  const pad = 8;
  const toPx = (f, v) => [pad + f * (c.width - 2 * pad), c.height - pad - (v - lo) / (hi - lo) * (c.height - 2 * pad)];
  const fromPx = (px, py) => [(px - pad) / (c.width - 2 * pad), lo + (c.height - pad - py) / (c.height - 2 * pad) * (hi - lo)];
  const clampValue = (v) => Math.min(maxValue ?? Infinity, Math.max(minValue ?? -Infinity, v));
  const keys = param.keys.map((k) => [...k]);
  let dragging = -1, selected = -1, pressX = 0;
  const hit = (event) => keys.findIndex(([f, v]) => {
    const [px, py] = toPx(f, v);
    return Math.abs(px - event.offsetX) <= 5 && Math.abs(py - event.offsetY) <= 5;
  });
  const draw = () => {
    const g = c.getContext('2d');
    g.clearRect(0, 0, c.width, c.height);
    g.strokeStyle = '#a85';
    g.setLineDash([4, 3]);
    for (const bound of [minValue, maxValue]) {
      if (bound === null || bound < lo || bound > hi) continue;
      const [, py] = toPx(0, bound);
      g.beginPath(); g.moveTo(pad, py); g.lineTo(c.width - pad, py); g.stroke();
    }
    g.setLineDash([]);
    g.strokeStyle = '#6af';
    g.beginPath();
    keys.forEach(([f, v], i) => { const [px, py] = toPx(f, v); i ? g.lineTo(px, py) : g.moveTo(px, py); });
    g.stroke();
    keys.forEach(([f, v], i) => {
      const [px, py] = toPx(f, v);
      g.fillStyle = i === dragging ? '#fc6' : i === selected ? '#f96' : '#fff';
      g.fillRect(px - 3, py - 3, 7, 7);
    });
    // Where the keys are drawn, for a browser test to grab them.
    c.dataset.keys = JSON.stringify(keys.map(([f, v]) => toPx(f, v).map(Math.round)));
    g.fillStyle = '#889';
    g.fillText(`${hi.toPrecision(3)}`, 2, 10);
    g.fillText(`${lo.toPrecision(3)}`, 2, c.height - 2);
  };
  const keyEdit = (kind, k, place, value) =>
    edit({ kind, file: layer.file, layer: index, effect: state.effect, param: p, key: k, place, value });
  c.addEventListener('mousedown', (event) => {
    dragging = hit(event);
    selected = dragging;
    pressX = event.offsetX;
    draw();
  });
  c.addEventListener('mousemove', (event) => {
    if (dragging < 0) return;
    let [f, v] = fromPx(event.offsetX, event.offsetY);
    const left = dragging > 0 ? keys[dragging - 1][0] : 0;
    const right = dragging + 1 < keys.length ? keys[dragging + 1][0] : 1;
    // A key dragged up or down keeps its place; sideways it lands on the grid.
    if (Math.abs(event.offsetX - pressX) <= 3) f = keys[dragging][0];
    else if (!event.shiftKey) f = snapPlace(layer, f);
    f = Math.min(right, Math.max(left, f));
    keys[dragging] = [Number(f.toFixed(6)), Number(clampValue(v).toPrecision(4))];
    draw();
  });
  const finish = () => {
    if (dragging < 0) return;
    const k = dragging;
    dragging = -1;
    const [place, value] = keys[k];
    if (place === param.keys[k][0] && value === param.keys[k][1]) { draw(); return; }
    keyEdit('key', k, place, value);
  };
  c.addEventListener('mouseup', finish);
  c.addEventListener('mouseleave', finish);
  c.addEventListener('dblclick', (event) => {
    const k = hit(event);
    if (k >= 0) { keyEdit('key-delete', k, 0, 0); return; }
    const [f, v] = fromPx(event.offsetX, event.offsetY);
    const place = event.shiftKey ? Number(Math.min(1, Math.max(0, f)).toFixed(6)) : snapPlace(layer, f);
    keyEdit('key-add', -1, place, Number(clampValue(v).toPrecision(4)));
  });
  c.addEventListener('keydown', (event) => {
    if ((event.key === 'Delete' || event.key === 'Backspace') && selected >= 0) {
      event.preventDefault();
      event.stopPropagation();
      keyEdit('key-delete', selected, 0, 0);
    }
  });
  draw();
  const box = document.createElement('div');
  const label = document.createElement('div');
  label.className = 'meta';
  const bounds = minValue !== null || maxValue !== null ? `; values within ${minValue ?? '-∞'} to ${maxValue ?? '∞'}` : '';
  label.textContent = `${param.name}: drag a key (snaps to beats; Shift: free), double-click to add or remove one${bounds}`;
  box.append(label, c);
  return box;
}

// ---------------------------------------------------------------- edits and the engine
async function edit(change) {
  if (!Number.isFinite(change.value)) { say('not a number', 'error'); renderInspector(); return; }
  change.hash = fileHash(change.file);
  showOutcome(await api('/api/edit', change), 'saved');
}

function showOutcome(reply, done) {
  if (reply.error) {
    say(reply.error, 'error');
    if (reply.conflict) reload('the file changed on disk: reloaded, nothing written');
    else renderInspector();
    return;
  }
  setTimeline(reply.timeline);
  if (reply.warnings?.length) say(`${done}, with ${reply.warnings.join('; ')}`, 'error');
  else say(`${done}; engine: ${reply.engine}`, 'info');
}

async function reload(note) {
  const timeline = await api('/api/timeline');
  if (timeline.error && !timeline.files) { say(timeline.error, 'error'); return; }
  setTimeline(timeline);
  if (note) say(note, 'info');
}

// Files saved by another editor or page: reload and say so.
async function watchFiles() {
  const asked = timelineVersion;
  const timeline = await api('/api/timeline');
  if (!timeline.files || !state.timeline || asked !== timelineVersion) return;
  const before = state.timeline.files.map((f) => f.name + f.hash).join();
  const after = timeline.files.map((f) => f.name + f.hash).join();
  if (before !== after) {
    setTimeline(timeline);
    if (timeline.compiled) say('files changed on disk: reloaded', 'info');
  }
}

async function pollPosition() {
  const reply = await api('/api/position');
  state.connected = !!reply.connected;
  const engine = $('engine');
  engine.className = state.connected ? 'online' : 'offline';
  engine.textContent = state.connected ? `engine: ${reply.paused ? 'paused' : 'playing'}` : 'engine: not connected';
  engine.title = reply.problem ?? '';
  if (reply.seconds !== null && reply.seconds !== undefined) {
    state.position = reply.seconds;
    state.paused = reply.paused;
    drawPlayhead();
  }
}

async function seek(seconds) {
  state.position = Math.max(0, seconds);
  drawPlayhead();
  const reply = await api('/api/seek', { seconds: state.position });
  if (reply.error) say(`seek: ${reply.error}`, 'error');
}

function zoom(factor, aroundPx) {
  const at = secondsAt(aroundPx);
  state.pxPerSecond = Math.min(400, Math.max(2, state.pxPerSecond * factor));
  state.scroll = Math.max(0, at - aroundPx / state.pxPerSecond);
  render();
}

function bind() {
  $('ruler').addEventListener('click', (event) => seek(secondsAt(event.offsetX)));
  // The view scrolls by state.scroll only; the browser bringing a long bar into view must not shift it.
  $('tracks').addEventListener('scroll', () => { if ($('tracks').scrollLeft) $('tracks').scrollLeft = 0; });
  $('tracks').addEventListener('wheel', (event) => {
    if (event.ctrlKey) zoom(event.deltaY < 0 ? 1.25 : 0.8, event.offsetX);
    else if (event.shiftKey || Math.abs(event.deltaX) > Math.abs(event.deltaY)) {
      state.scroll = Math.max(0, state.scroll + (event.deltaX || event.deltaY) / state.pxPerSecond);
      render();
    } else return;
    event.preventDefault();
  }, { passive: false });
  $('undo').addEventListener('click', async () => showOutcome(await api('/api/undo', {}), 'undone'));
  $('redo').addEventListener('click', async () => showOutcome(await api('/api/redo', {}), 'redone'));
  $('export').addEventListener('click', startExport);
  $('pictures').addEventListener('click', () => {
    $('strip').hidden = !$('strip').hidden;
    if ($('strip').hidden) stripGeneration++; else drawStrip();
  });
  document.addEventListener('keydown', async (event) => {
    if (event.target instanceof HTMLInputElement) return;
    if (event.key === ' ') {
      event.preventDefault();
      const reply = await api('/api/pause', { pause: !state.paused });
      if (reply.error) say(`play/pause: ${reply.error}`, 'error'); else state.paused = !state.paused;
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'z') {
      event.preventDefault();
      showOutcome(await api(event.shiftKey ? '/api/redo' : '/api/undo', {}), event.shiftKey ? 'redone' : 'undone');
    } else if (event.key === '+' || event.key === '=') zoom(1.25, 0);
    else if (event.key === '-') zoom(0.8, 0);
    else if (event.key === 'ArrowRight') { state.scroll += 40 / state.pxPerSecond; render(); }
    else if (event.key === 'ArrowLeft') { state.scroll = Math.max(0, state.scroll - 40 / state.pxPerSecond); render(); }
  });
  window.addEventListener('resize', render);
}

async function start() {
  bind();
  // The soundtrack's pictures are asked for at once but not waited for: the server may still be
  // decoding it.
  const sound = Promise.all([api('/api/peaks'), api('/api/spectrum')]);
  const [timeline, schema] = await Promise.all([api('/api/timeline'), api('/api/schema')]);
  state.schema = schema.commands ? schema : null;
  if (timeline.error && !timeline.files) { say(timeline.error, 'error'); return; }
  setTimeline(timeline);
  // When the timeline is first drawn, for the page-open figure of the browser test.
  document.body.dataset.readyMs = Math.round(performance.now());
  document.body.dataset.ready = 'yes';
  setInterval(pollPosition, POLL_MS);
  setInterval(watchFiles, RELOAD_MS);
  showSound(await sound);
}

const SOUND_RETRY_MS = 1000;
const SOUND_RETRIES = 5;

// The waveform and the spectrum, drawn when they come; asked again while the server says it is
// still decoding.
async function showSound([peaks, spectrum], retries = SOUND_RETRIES) {
  if ((peaks.error ?? '').includes('still decoding') && retries > 0) {
    await new Promise((resolve) => setTimeout(resolve, SOUND_RETRY_MS));
    showSound(await Promise.all([api('/api/peaks'), api('/api/spectrum')]), retries - 1);
    return;
  }
  state.peaks = peaks.peaks ? peaks : null;
  state.spectrum = spectrum.levels ? spectrum : null;
  if (!state.peaks) say(`no waveform: ${peaks.error}`, 'info');
  // Only the sound's own drawings: an inspector rebuilt now would drop a key being dragged.
  if (state.timeline?.compiled) {
    drawGrid($('grid').height);
    drawSpectrum();
  }
  document.body.dataset.sound = state.spectrum ? 'yes' : 'no';
}

start();
