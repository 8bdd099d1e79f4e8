// Loads one viewer script as the drawing viewer does: a classic script in a
// browser window (jsdom) that has Snap.svg and the host functions the script
// expects, then calls drawPaths, drawThumb and drawDrawing on a Snap paper.
// Prints a JSON summary of what was drawn; exits 1 when the script does not
// load or a drawing function throws.
//
// usage: node check_script.js <script.js>...
// With several scripts, each is loaded in a window of its own and one JSON
// line is printed per script, in order.
'use strict';

const fs = require('fs');
const path = require('path');
const { JSDOM } = require('jsdom');

function fail(message) {
  process.stderr.write(message + '\n');
  process.exit(1);
}

const scriptFiles = process.argv.slice(2);
if (scriptFiles.length === 0) fail('usage: node check_script.js <script.js>...');

const snapSource = fs.readFileSync(require.resolve('snapsvg/dist/snap.svg.js'), 'utf8');

function check(scriptFile) {
const script = fs.readFileSync(scriptFile, 'utf8');

const dom = new JSDOM('<!DOCTYPE html><html><body></body></html>', { runScripts: 'outside-only' });
const { window } = dom;
const errors = [];
window.addEventListener('error', (event) => errors.push(String(event.error || event.message)));

// Snap.svg registers itself on the window when neither a module system nor
// AMD is present.
window.eval(snapSource);
if (typeof window.Snap !== 'function') fail('Snap.svg did not load');

// Host functions of the viewer page.
window.eval(`
  var hostReadyCalls = 0, setUpRsCalls = 0;
  function $(target) { return { ready: function (fn) { hostReadyCalls++; fn(); } }; }
  function SetUpRs() { setUpRsCalls++; }
  var hide = { display: "none" };
  var nodes_loaded = false, floor_loaded = false, thumbs_loaded = false;
`);

try {
  window.eval(script);
} catch (e) {
  fail(`${scriptFile}: script does not load: ${e && e.stack ? e.stack : e}`);
}

const summary = { functions: {}, layers: {}, layerTable: null };
for (const name of ['drawDrawing', 'drawPaths', 'drawThumb']) {
  summary.functions[name] = typeof window[name] === 'function';
  if (!summary.functions[name]) fail(`script defines no function ${name}`);
}

function count(root, selector) {
  return root.querySelectorAll(selector).length;
}

function draw(name) {
  const svg = window.document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  window.document.body.appendChild(svg);
  const paper = window.Snap(svg);
  try {
    window[name](paper);
  } catch (e) {
    fail(`${scriptFile}: ${name} throws: ${e && e.stack ? e.stack : e}`);
  }
  return svg;
}

const pathsSvg = draw('drawPaths');
summary.roomPaths = count(pathsSvg, 'path');
summary.rooms = window.rsRooms ? window.rsRooms.length : 0;
summary.urls = window.rsURLs ? window.rsURLs.length : 0;

const thumbSvg = draw('drawThumb');
summary.thumbPaths = count(thumbSvg, 'path');

const drawingSvg = draw('drawDrawing');
summary.paths = count(drawingSvg, 'path');
summary.texts = Array.from(drawingSvg.querySelectorAll('text')).map((t) => t.textContent);
summary.circles = count(drawingSvg, 'circle');
summary.ellipses = count(drawingSvg, 'ellipse');

// One entry per layer class: the elements drawn inside its groups.
for (const group of drawingSvg.querySelectorAll('g[class]')) {
  const cls = group.getAttribute('class');
  const entry = summary.layers[cls] || (summary.layers[cls] = { groups: 0, paths: 0, texts: 0, circles: 0 });
  entry.groups += 1;
  entry.paths += count(group, 'path');
  entry.texts += count(group, 'text');
  entry.circles += count(group, 'circle') + count(group, 'ellipse');
}

const table = window.eval('typeof layerTable === "undefined" ? null : layerTable');
if (table) {
  summary.layerTable = {
    numberOfLayers: table.numberOfLayers,
    names: table.layers.map((l) => l.layerName),
    classes: table.layers.map((l) => l.layerClass),
    bound: table.layers.filter((l) => l.layer !== undefined && l.layer !== null).length,
  };
}
summary.multiPages = window.eval('typeof multiPages === "undefined" ? null : multiPages');
summary.setUpRsCalls = window.eval('setUpRsCalls');
summary.errors = errors;
if (errors.length) fail(`${scriptFile}: errors while running: ${errors.join('; ')}`);
window.close();
return summary;
}

const lines = scriptFiles.map((file) => JSON.stringify(check(file))).join('\n');
process.stdout.write(lines + '\n', () => process.exit(0));
