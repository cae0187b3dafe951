// @vitest-environment node
import { createRequire } from "node:module";

import { parquetWriteBuffer } from "hyparquet-writer";
import initSqlJs from "sql.js";
import type { SqlJsStatic } from "sql.js";
import { beforeAll, describe, expect, it } from "vitest";

import { cellKind, cellText, rowCells } from "../../sheet/parse/sheetBuilder";
import type { SheetRecord } from "../../sheet/parse/sheetBuilder";
import { valueCell } from "./cells";
import { NOT_PARQUET, NOT_SQLITE, ROW_LIMIT, openData, quoteName, rollbackCopy } from "./dataFile";
import type { Engines } from "./dataFile";

const require = createRequire(import.meta.url);
let SQL: SqlJsStatic;
beforeAll(async () => {
  SQL = await initSqlJs({ locateFile: (file: string) => require.resolve(`sql.js/dist/${file}`) });
});

const engines: Engines = {
  sqlite: async () => SQL,
  parquet: async () => ({ reader: await import("hyparquet"), compressors: (await import("hyparquet-compressors")).compressors }),
};

/** A database made by the engine itself from SQL statements. */
function database(sql: string): Uint8Array {
  const db = new SQL.Database();
  db.run(sql);
  const bytes = db.export();
  db.close();
  return bytes;
}

const rowsOf = (s: SheetRecord) =>
  Array.from({ length: s.rows }, (_, r) => Array.from({ length: rowCells(s, r) }, (_, c) => cellText(s, r, c)));

describe("value cells", () => {
  // [value, text, kind]
  it.each([
    [null, "", 0],
    [undefined, "", 0],
    [42, "42", 1],
    [2.5, "2.5", 1],
    [9007199254740993n, "9007199254740993", 1],
    [true, "true", 2],
    [new Date(Date.UTC(2024, 0, 2, 3, 4, 5, 6)), "2024-01-02T03:04:05.006Z", 1],
    [new Date(Number.NaN), "", 1],
    [new Uint8Array(16), "‹16 bytes›", 2],
    [[1, 2, 3], "[1,2,3]", 0],
    [{ a: 1n, b: [true] }, '{"a":"1","b":[true]}', 0],
    ["text", "text", 0],
  ])("%o", (value, text, kind) => expect(valueCell(value)).toEqual({ text, kind }));
});

describe("SQLite", () => {
  it("lists tables by name before views, leaving out only the engine's own tables", async () => {
    const bytes = database(`
      CREATE TABLE zebra (a); CREATE TABLE apple (a); CREATE TABLE sqlite1 (a);
      CREATE VIEW aview AS SELECT * FROM apple;
      CREATE TABLE t (x INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO t DEFAULT VALUES;`);
    const source = await openData(bytes, "db", engines);
    expect(source.tables.map((t) => t.name)).toEqual(["apple", "sqlite1", "t", "zebra", "aview"]);
    expect(source.tables.map((t) => t.view)).toEqual([false, false, false, false, true]);
    source.close();
  });

  it("loads rows with exact 64-bit integers, blobs, nulls and a quoted name", async () => {
    const bytes = database(`
      CREATE TABLE "odd ""name""" (id INTEGER, big INTEGER, price REAL, label TEXT, data BLOB, gone);
      INSERT INTO "odd ""name""" VALUES (1, 9223372036854775807, 2.5, 'pen', zeroblob(16), NULL);
      CREATE TABLE empty (first, second);`);
    const source = await openData(bytes, "sqlite", engines);
    expect(source.tables.map((t) => t.name)).toEqual(["empty", 'odd "name"']);
    const sheet = await source.load(1);
    expect(sheet).toMatchObject({ name: 'odd "name"', header: true, rows: 2 });
    expect(rowsOf(sheet)).toEqual([
      ["id", "big", "price", "label", "data", "gone"],
      ["1", "9223372036854775807", "2.5", "pen", "‹16 bytes›"],
    ]);
    expect([0, 1, 2, 3, 4].map((c) => cellKind(sheet, 1, c))).toEqual([1, 1, 1, 0, 2]);
    expect(await source.count(1, 1000)).toBe(1);
    expect(rowsOf(await source.load(0))).toEqual([["first", "second"]]);
    source.close();
  });

  it("counts a table in full and loads at most the row limit", async () => {
    const bytes = database(`
      CREATE TABLE big (n INTEGER);
      WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 120000) INSERT INTO big SELECT x FROM c;`);
    const source = await openData(bytes, "db", engines);
    expect(await source.count(0, 1000)).toBe(120000);
    const sheet = await source.load(0);
    expect(sheet.rows).toBe(ROW_LIMIT + 1);
    expect(cellText(sheet, ROW_LIMIT, 0)).toBe(String(ROW_LIMIT));
    source.close();
  }, 60000);

  it("gives up counting an endless view within the budget, and a broken view counts 0", async () => {
    const bytes = database(`
      CREATE TABLE t (a);
      CREATE VIEW endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c;
      CREATE VIEW small AS SELECT 1 AS one UNION ALL SELECT 2;
      DROP TABLE t; CREATE TABLE keep (a);
      CREATE VIEW broken AS SELECT * FROM keep; DROP TABLE keep;`);
    const source = await openData(bytes, "db", engines);
    const names = source.tables.map((t) => t.name);
    const started = performance.now();
    expect(await source.count(names.indexOf("endless"), 200)).toBeNull();
    expect(performance.now() - started).toBeLessThan(5000);
    expect(await source.count(names.indexOf("small"), 200)).toBe(2);
    expect(await source.count(names.indexOf("broken"), 200)).toBe(0);
    // The endless view still shows its first rows.
    expect((await source.load(names.indexOf("endless"))).rows).toBe(ROW_LIMIT + 1);
    source.close();
  }, 60000);

  it("opens a database whose header says write-ahead log", async () => {
    const wal = database("CREATE TABLE notes (body); INSERT INTO notes VALUES ('kept');");
    wal[18] = 2;
    wal[19] = 2;
    const source = await openData(wal, "db", engines);
    expect(rowsOf(await source.load(0))).toEqual([["body"], ["kept"]]);
    expect([wal[18], wal[19]]).toEqual([2, 2]);
    expect(Array.from(rollbackCopy(wal).subarray(18, 20))).toEqual([1, 1]);
    source.close();
  });

  it("quotes names with doubled quotes", () => expect(quoteName('a"b')).toBe('"a""b"'));
});

describe("Parquet", () => {
  const file = () =>
    new Uint8Array(
      parquetWriteBuffer({
        columnData: [
          { name: "id", data: [1n, 9007199254740993n, 3n], type: "INT64" },
          { name: "name", data: ["a", null, "c"], type: "STRING" },
          { name: "tags", data: [[1, 2, 3], [], [4]] },
          { name: "raw", data: [new Uint8Array(16), null, new Uint8Array(2)], type: "BYTE_ARRAY" },
        ],
      }),
    );

  it("shows one table of the file's columns with exact 64-bit values and lists as JSON", async () => {
    const source = await openData(file(), "parquet", engines);
    expect(source.tables).toEqual([{ name: "Data", view: false }]);
    expect(await source.count(0, 0)).toBe(3);
    const sheet = await source.load(0);
    expect(rowsOf(sheet)).toEqual([
      ["id", "name", "tags", "raw"],
      ["1", "a", "[1,2,3]", "‹16 bytes›"],
      ["9007199254740993", "", "[]"],
      ["3", "c", "[4]", "‹2 bytes›"],
    ]);
    expect([cellKind(sheet, 1, 0), cellKind(sheet, 1, 3)]).toEqual([1, 2]);
  });
});

describe("format", () => {
  it("follows the content, not the extension", async () => {
    const parquetAsDb = await openData(
      new Uint8Array(parquetWriteBuffer({ columnData: [{ name: "x", data: [1], type: "INT32" }] })),
      "db",
      engines,
    );
    expect(parquetAsDb.tables[0]!.name).toBe("Data");
    const sqliteAsParquet = await openData(database("CREATE TABLE only (x);"), "parquet", engines);
    expect(sqliteAsParquet.tables[0]!.name).toBe("only");
  });

  // [bytes, ext, message]
  it.each([
    [new TextEncoder().encode("just some text, no database"), "db", NOT_SQLITE],
    [new Uint8Array(64).fill(0x5a), "sqlite", NOT_SQLITE],
    [new TextEncoder().encode("PAR"), "parquet", NOT_PARQUET],
    [new Uint8Array(0), "db3", NOT_SQLITE],
  ])("refuses %#", async (bytes, ext, message) => {
    await expect(openData(bytes, ext, engines)).rejects.toThrow(message);
  });

  it("fails with the engine's message for a damaged database", async () => {
    const bytes = database("CREATE TABLE t (a);").slice(0, 100);
    await expect(openData(bytes, "db", engines)).rejects.toThrow(/./);
  });
});
