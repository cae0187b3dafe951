// The SQLite engine, a chunk of its own that the data worker imports when it
// first opens a database. Keeping the engine's CommonJS wrapping in here
// keeps its helpers out of the worker's entry, which a chunk must never import
// back (the web view would run the entry a second time).
import initSqlJs from "sql.js";
import wasmUrl from "sql.js/dist/sql-wasm-browser.wasm?url";

export const loadSqlite = () => initSqlJs({ locateFile: () => wasmUrl });
