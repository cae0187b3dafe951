// SQLite databases and Parquet files: the format from the first bytes, the
// tables, their row counts and their first rows as sheets.
import type { Database, SqlJsStatic, Statement } from "sql.js";

import { SheetBuilder, type SheetRecord } from "../../sheet/parse/sheetBuilder";
import { valueCell } from "./cells";

/** The most rows any table loads. */
export const ROW_LIMIT = 100000;

export const NOT_SQLITE = "This is not a SQLite database.";
export const NOT_PARQUET = "This is not a Parquet file.";

export interface DataTable {
  name: string;
  /** A view's count may run long, so it is taken within a time budget. */
  view: boolean;
}

export interface DataSource {
  tables: DataTable[];
  /** The table's full row count; null when it was not known within the budget. */
  count(index: number, budgetMs: number): Promise<number | null>;
  /** The column names as a header row, then at most ROW_LIMIT rows. */
  load(index: number): Promise<SheetRecord>;
  close(): void;
}

type Hyparquet = typeof import("hyparquet");
type Compressors = typeof import("hyparquet-compressors").compressors;

/** The engines, each loaded only when a file of its kind is opened. */
export interface Engines {
  sqlite(): Promise<SqlJsStatic>;
  parquet(): Promise<{ reader: Hyparquet; compressors: Compressors }>;
}

export function quoteName(name: string): string {
  return `"${name.replaceAll('"', '""')}"`;
}

function header(bytes: Uint8Array): string {
  return String.fromCharCode(...bytes.subarray(0, 16));
}

export async function openData(bytes: Uint8Array, ext: string, engines: Engines): Promise<DataSource> {
  const head = header(bytes);
  if (head.startsWith("SQLite format 3")) return openSqlite(await engines.sqlite(), bytes);
  if (head.startsWith("PAR1")) return openParquet(await engines.parquet(), bytes);
  throw new Error(ext === "parquet" ? NOT_PARQUET : NOT_SQLITE);
}

// The engine's own tables begin "sqlite_"; the underscore must match itself.
const TABLE_LIST =
  "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') " +
  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name";

// The engine reads 64-bit integers exactly when asked to; its typings miss the option.
type GetRow = (this: Statement, params: null, config: { useBigInt: boolean }) => unknown[];
const EXACT = { useBigInt: true };

const BUDGET_FUNCTION = "quillfern_within_budget";

/** A copy that opens as a rollback-journal database, so a WAL database needs no side files. */
export function rollbackCopy(bytes: Uint8Array): Uint8Array {
  const copy = bytes.slice();
  if (copy.length > 19 && copy[18] === 2 && copy[19] === 2) {
    copy[18] = 1;
    copy[19] = 1;
  }
  return copy;
}

function openSqlite(SQL: SqlJsStatic, bytes: Uint8Array): DataSource {
  const db: Database = new SQL.Database(rollbackCopy(bytes));
  try {
    const tables: DataTable[] = [];
    for (const result of db.exec(TABLE_LIST)) {
      for (const [name, type] of result.values) tables.push({ name: String(name), view: type === "view" });
    }
    let deadline = Infinity;
    db.create_function(BUDGET_FUNCTION, () => {
      if (performance.now() > deadline) throw new Error("over budget");
      return 1;
    });
    return {
      tables,
      count: async (index, budgetMs) => {
        const table = tables[index]!;
        const from = quoteName(table.name);
        // A view may never end (a recursive one); its rows pass a clock check.
        const sql = table.view
          ? `SELECT COUNT(*) FROM (SELECT 1 FROM ${from}) WHERE ${BUDGET_FUNCTION}()`
          : `SELECT COUNT(*) FROM ${from}`;
        deadline = performance.now() + budgetMs;
        try {
          const value = db.exec(sql)[0]?.values[0]?.[0];
          return Number(value ?? 0);
        } catch {
          return performance.now() > deadline ? null : 0;
        } finally {
          deadline = Infinity;
        }
      },
      load: async (index) => {
        const table = tables[index]!;
        const statement = db.prepare(`SELECT * FROM ${quoteName(table.name)} LIMIT ${ROW_LIMIT}`);
        const getRow = statement.get as unknown as GetRow;
        try {
          const b = new SheetBuilder();
          for (const name of statement.getColumnNames()) b.cell(name);
          b.endRow();
          while (statement.step()) {
            for (const value of getRow.call(statement, null, EXACT)) {
              const cell = valueCell(value);
              b.cell(cell.text, cell.kind);
            }
            b.endRow();
          }
          return b.done(table.name, true);
        } finally {
          statement.free();
        }
      },
      close: () => db.close(),
    };
  } catch (e) {
    db.close();
    throw e;
  }
}

function openParquet({ reader, compressors }: Awaited<ReturnType<Engines["parquet"]>>, bytes: Uint8Array): DataSource {
  const file = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  const metadata = reader.parquetMetadata(file);
  const columns = reader.parquetSchema(metadata).children.map((child) => child.element.name);
  const rows = Number(metadata.num_rows);
  return {
    tables: [{ name: "Data", view: false }],
    count: async () => rows,
    load: async () => {
      const records = await reader.parquetReadObjects({
        file,
        metadata,
        columns,
        compressors,
        // Only text columns become text; other byte strings stay bytes.
        utf8: false,
        rowStart: 0,
        rowEnd: Math.min(rows, ROW_LIMIT),
      });
      const b = new SheetBuilder();
      for (const name of columns) b.cell(name);
      b.endRow();
      for (const record of records) {
        for (const name of columns) {
          const cell = valueCell(record[name]);
          b.cell(cell.text, cell.kind);
        }
        b.endRow();
      }
      return b.done("Data", true);
    },
    close: () => {},
  };
}
