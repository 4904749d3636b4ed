// One analysis step with DuckDB on one thread, in a fresh process: node peer_duckdb.mjs DATA
// STEP [FOLDER]. Prints one JSON object (see common.mjs). A filter, grouping or sort keeps its
// result as a table (a sort: the row ids in their new order); "range_count" counts the matching records only;
// "fsort_rowid" sorts the row ids by the amount into a new temporary table each run. "dump" writes groups.csv and
// pivot.csv to FOLDER in the shapes bench_analysis writes, for the checks.
import { DuckDBInstance } from "@duckdb/node-api";
import { measure, memory, print } from "./common.mjs";

const [path, step, folder] = process.argv.slice(2);
const db = await DuckDBInstance.create(":memory:", { threads: "1" });
const conn = await db.connect();
const read = () => conn.run(`CREATE OR REPLACE TABLE sales AS SELECT * FROM read_csv('${path}', header = true)`);
let sortTables = 0;
const table = (sql) => () => conn.run(`CREATE OR REPLACE TEMP TABLE r AS ${sql}`);

// The pivot's cells: rows category, year, quarter (or `rows` in another order), columns qty
// band and weekday (Sunday 1), every total.
const keys = { c: "category", y: "year(date)", q: "quarter(date)", b: "qty // 100", w: "dayofweek(date) + 1" };
const pivot = (rows) =>
  `SELECT ${keys.c} AS category, ${keys.y} AS year, ${keys.q} AS quarter, ${keys.b} AS band, ${keys.w} AS weekday, ` +
  `sum(amount) AS s FROM sales GROUP BY ROLLUP (${rows.map((k) => keys[k]).join(", ")}), ROLLUP (${keys.b}, ${keys.w})`;

const steps = {
  read,
  range: table("SELECT * FROM sales WHERE amount BETWEEN 1000 AND 2000"),
  range_count: () => conn.run("SELECT count(*) FROM sales WHERE amount BETWEEN 1000 AND 2000"),
  like: table("SELECT * FROM sales WHERE subcategory LIKE '%Gold%'"),
  group: table("SELECT category, subcategory, sum(amount) FROM sales GROUP BY category, subcategory ORDER BY category, subcategory"),
  // The sorts give the records' order (their row ids), as a grid's sort gives its record list.
  fsort: table("SELECT rowid FROM sales ORDER BY amount"),
  // The same sort into a new table each run (no table replaced inside the timed step).
  fsort_rowid: () => conn.run(`CREATE TEMP TABLE s${++sortTables} AS SELECT rowid AS r FROM sales ORDER BY amount`),
  gsort: table("SELECT rowid FROM sales ORDER BY category, subcategory, amount"),
  tsort: table("SELECT * FROM sales ORDER BY subcategory"),
  pivot: table(pivot(["c", "y", "q"])),
  relayout: table(pivot(["y", "c", "q"])),
};

if (step === "memory") {
  print(await memory(path, read));
} else if (step === "read") {
  print(await measure(read));
} else if (step === "dump") {
  await read();
  await conn.run(`COPY (SELECT category, subcategory, sum(amount) FROM sales GROUP BY ROLLUP (category, subcategory)
                  HAVING category IS NOT NULL ORDER BY category, subcategory NULLS FIRST)
                  TO '${folder}/groups.csv' (HEADER false)`);
  await conn.run(`COPY (${pivot(["c", "y", "q"])}) TO '${folder}/pivot.csv' (HEADER false)`);
  print({});
} else {
  await read();
  const out = await measure(steps[step]);
  if (step === "pivot" || step === "relayout") out.cells = Number((await conn.runAndReadAll("SELECT count(*) FROM r")).getRows()[0][0]);
  print(out);
}
