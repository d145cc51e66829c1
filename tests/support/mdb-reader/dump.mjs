// Prints every table of an Access file as mdb-reader reads it, one line per row, values printed like
// mdb-export prints them, so that both readers compare with one expectation.
// Usage: node dump.mjs FILE [PASSWORD]
import MDBReader from "mdb-reader";
import { readFileSync } from "fs";
const [file, password] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file), { password });
const pad = (n, w = 2) => String(n).padStart(w, "0");
const show = v => {
  if (v === null || v === undefined) return "NULL";
  if (v instanceof Date)
    return `${pad(v.getUTCFullYear(), 4)}-${pad(v.getUTCMonth() + 1)}-${pad(v.getUTCDate())} ` +
           `${pad(v.getUTCHours())}:${pad(v.getUTCMinutes())}:${pad(v.getUTCSeconds())}`;
  if (Buffer.isBuffer(v)) return v.toString("hex").toUpperCase();
  if (typeof v === "boolean") return v ? "1" : "0";
  // One value per field of a line: the line's own characters are escaped, and a text NULL is not
  // the NULL mark.
  if (v === "NULL") return "\\NULL";
  return String(v).replace(/\\/g, "\\\\").replace(/\t/g, "\\t").replace(/\n/g, "\\n").replace(/\r/g, "\\r");
};
console.log("PASSWORD\t" + (reader.getPassword() ?? ""));
for (const name of reader.getTableNames()) {
  const table = reader.getTable(name);
  console.log("TABLE\t" + name);
  // It cannot read every kind of complex column (attachments, multiple values): left out.
  const columns = table.getColumns().filter(c => c.type !== "complex");
  console.log("COLUMNS\t" + columns.map(c => c.name + ":" + c.type).join("\t"));
  for (const row of table.getData({ columns: columns.map(c => c.name) }))
    console.log("ROW\t" + Object.values(row).map(show).join("\t"));
}
