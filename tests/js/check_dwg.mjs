// Opens one DWG file with an independent reader and prints one JSON line:
// the reader's error code and its entity counts per kind.
//
// usage: node check_dwg.mjs libredwg|libdxfrw <file.dwg>
//   libredwg: {"error": <dwg_read_file flags>, "counts": {"LINE": n, ...},
//             "objects": {"<DXF name>": n}} (objects: every object the
//             file holds, entities too, by LibreDWG's DXF name of its kind)
//             (flags of 128 and above are critical; 1 is a CRC mismatch);
//             "tables": [{rows, columns, style, block}] for each ACAD_TABLE;
//             counts is null and convertError says why when the file read
//             but LibreDWG's JS model could not be made of it; "underlays":
//             the placing and display fields of each PDF, DWF or DGN
//             underlay as LibreDWG reads them; "header": the header
//             variables 2007 added at the end of the header, as LibreDWG
//             reads them (null where it has no value)
//   libdxfrw: {"ok": <read result>, "error": <DWR_Error value>,
//              "counts": {"<block>": {"<kind>": n}}, "model": {"<kind>": n}}
// Exits 1 when the file cannot be read at all.
import fs from 'fs';
import path from 'path';
import { fileURLToPath } from 'url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [reader, file] = process.argv.slice(2);
if (!reader || !file) {
  process.stderr.write('usage: node check_dwg.mjs libredwg|libdxfrw <file.dwg>\n');
  process.exit(1);
}
const bytes = fs.readFileSync(file);

async function withLibreDwg() {
  const { LibreDwg } = await import('@mlightcad/libredwg-web');
  const libredwg = await LibreDwg.create(path.join(here, 'node_modules/@mlightcad/libredwg-web/wasm/'));
  const wasm = libredwg.wasmInstance;
  const name = 'input.dwg';
  wasm.FS.writeFile(name, new Uint8Array(bytes));
  const result = wasm.dwg_read_file(name);
  wasm.FS.unlink(name);
  let counts = {};
  let convertError;
  const objects = {};
  const tables = [];
  const underlays = [];
  const headerFields = ['STEPSPERSEC', 'STEPSIZE', 'LENSLENGTH', 'SHOWHIST', 'PSOLWIDTH', 'PSOLHEIGHT', 'LOFTANG1',
    'LOFTPARAM', 'LOFTNORMALS', 'LATITUDE', 'LONGITUDE', 'TIMEZONE', 'LIGHTGLYPHDISPLAY', 'DWFFRAME', 'DGNFRAME',
    'CSHADOW'];
  const underlayFields = ['ins_pt', 'scale', 'angle', 'extrusion', 'flag', 'contrast', 'fade', 'num_clip_verts'];
  if (result.data) {
    for (let i = 0, n = wasm.dwg_get_num_objects(result.data); i < n; ++i) {
      const obj = wasm.dwg_get_object(result.data, i);
      const name = obj ? wasm.dwg_object_get_dxfname(obj) : '';
      if (name) objects[name] = (objects[name] || 0) + 1;
      if (/^(PDF|DWF|DGN)UNDERLAY$/.test(name)) {
        const tio = wasm.dwg_object_to_entity_tio(obj);
        const u = { kind: name };
        for (const f of underlayFields) {
          const v = wasm.dwg_dynapi_entity_value(tio, f);
          u[f] = v && v.success ? v.data : null;
        }
        underlays.push(u);
      }
    }
  }
  const header = {};
  if (result.data)
    for (const f of headerFields) {
      const v = wasm.dwg_dynapi_header_value(result.data, f);
      header[f] = v && v.success ? v.data : null;
    }
  if (result.data) {
    // The file was read; turning it into the JS model may still fail on a
    // kind (the converter reads some counts LibreDWG left unset), which is
    // reported beside the read's own error flags.
    try {
      const db = libredwg.convert(result.data);
      for (const e of db.entities) counts[e.type] = (counts[e.type] || 0) + 1;
      // Each table's grid as LibreDWG reads it: rows, columns, style, block.
      for (const e of db.entities)
        if (e.type === 'ACAD_TABLE')
          tables.push({ rows: e.rowCount, columns: e.columnCount, style: e.tableStyleId, block: e.blockRecordHandle });
    } catch (e) {
      counts = null;
      convertError = String(e && e.message || e);
    }
  }
  return { error: result.error, counts, objects, tables, underlays, header, convertError };
}

async function withLibDxfrw() {
  const { default: createModule } = await import('@mlightcad/libdxfrw-web/dist/libdxfrw.js');
  const dxfrw = await createModule();
  const database = new dxfrw.DRW_Database();
  const handler = new dxfrw.DRW_FileHandler();
  handler.database = database;
  const dwg = new dxfrw.DRW_DwgR(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  const ok = dwg.read(handler, false);
  const error = dwg.getError().value;
  dwg.delete();
  const kinds = {};
  for (const [k, v] of Object.entries(dxfrw.DRW_ETYPE)) if (v && typeof v.value === 'number') kinds[v.value] = k;
  const tally = (list) => {
    const c = {};
    for (let i = 0, n = list.size(); i < n; ++i) {
      const kind = kinds[list.get(i).eType.value] || String(list.get(i).eType.value);
      c[kind] = (c[kind] || 0) + 1;
    }
    return c;
  };
  const counts = {};
  for (let i = 0, n = handler.database.blocks.size(); i < n; ++i) {
    const b = handler.database.blocks.get(i);
    counts[b.name] = tally(b.entities);
  }
  const model = handler.database.mBlock ? tally(handler.database.mBlock.entities) : {};
  return { ok, error, counts, model };
}

try {
  const out = reader === 'libredwg' ? await withLibreDwg() : reader === 'libdxfrw' ? await withLibDxfrw() : null;
  if (!out) throw new Error('unknown reader ' + reader);
  process.stdout.write(JSON.stringify(out) + '\n');
} catch (e) {
  process.stderr.write(String(e && e.stack || e) + '\n');
  process.exit(1);
}
