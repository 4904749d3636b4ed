// One analysis step with Polars on one thread, in a fresh process: node peer_polars.mjs DATA
// STEP. Prints one JSON object (see common.mjs) with the process's threads by name, which show
// that Polars kept to one worker.
import { measure, memory, print, threads } from "./common.mjs";

process.env.POLARS_MAX_THREADS = "1";  // before Polars loads and makes its thread pool
const pl = (await import("nodejs-polars")).default;

const [path, step] = process.argv.slice(2);
const read = () => pl.readCSV(path, { tryParseDates: true });
const col = pl.col;

// The pivot's cells: the finest cells from the records, every total from those cells.
function pivot(df, rows) {
  const keyed = df.select(
    col("category"),
    col("date").dt.year().cast(pl.Int32).alias("year"),
    col("date").dt.month().cast(pl.Int32).minus(1).div(3).floor().plus(1).cast(pl.Int32).alias("quarter"),
    col("qty").div(100).floor().cast(pl.Int32).alias("band"),
    col("date").dt.weekday().cast(pl.Int32).modulo(7).plus(1).cast(pl.Int32).alias("weekday"),
    col("amount"));
  const columns = ["band", "weekday"];
  const finest = keyed.groupBy([...rows, ...columns]).agg(col("amount").sum());
  let cells = 0;
  for (let r = 0; r <= rows.length; ++r)
    for (let c = 0; c <= columns.length; ++c) {
      const by = [...rows.slice(0, r), ...columns.slice(0, c)];
      cells += by.length ? finest.groupBy(by).agg(col("amount").sum()).height : 1;
    }
  return cells;
}

const steps = {
  range: (df) => df.filter(col("amount").gtEq(1000).and(col("amount").ltEq(2000))),
  like: (df) => df.filter(col("subcategory").str.contains("Gold", true)),
  group: (df) => df.groupBy(["category", "subcategory"]).agg(col("amount").sum()).sort(["category", "subcategory"]),
  // The sorts give the records' order (their row numbers), as a grid's sort gives its list.
  fsort: (df) => df.getColumn("amount").argSort(),
  gsort: (df) => df.select("category", "subcategory", "amount", "rowid").sort(["category", "subcategory", "amount"]).getColumn("rowid"),
  tsort: (df) => df.sort("subcategory"),
  pivot: (df) => pivot(df, ["category", "year", "quarter"]),
  relayout: (df) => pivot(df, ["year", "category", "quarter"]),
};

let out;
if (step === "memory") {
  out = await memory(path, read);
} else if (step === "read") {
  out = await measure(read);
} else {
  let df = read();
  if (step === "gsort") df = df.withColumn(pl.Series("rowid", Array.from({ length: df.height }, (_, i) => i)));
  out = await measure(() => steps[step](df));
  if (step === "pivot" || step === "relayout") out.cells = out.result;
}
out.threads = threads();
print(out);
