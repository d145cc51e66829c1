#include "AccessReaders.h"

#include <mdbtools.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TestSupport.h"
#include "platform/os/UTextUtil.h"

namespace {

// Values are printed like mdb-export prints them, so both readers compare with one expectation.
const char* DumpScript = R"(import MDBReader from "mdb-reader";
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
)";

std::string NpmFolder() {
    return MG_NPM_CACHE;
}

// Test processes run in parallel: one installs while the others wait on the lock.
void EnsureMdbReader() {
    std::string folder = NpmFolder();
    std::filesystem::create_directories(folder);
    std::string temporary = folder + "/dump.mjs." + std::to_string(getpid());
    std::ofstream(temporary) << DumpScript;
    std::filesystem::rename(temporary, folder + "/dump.mjs");
    std::string install =
        "test -f node_modules/mdb-reader/package.json || "
        "npm install --no-audit --no-fund --silent mdb-reader@3 >/dev/null 2>&1";
    TCommandResult r =
        RunCommand("cd " + ShellQuote(folder) + " && flock install.lock sh -c " + ShellQuote(install));
    if (r.ExitCode != 0) throw std::runtime_error("npm could not install mdb-reader into " + folder);
}

std::vector<std::string> SplitLine(const std::string& line) {
    return SplitString(line, '\t');
}

// A value of the dump: \\, \t, \n and \r stand for their characters.
std::string Unescaped(const std::string& text) {
    std::string value;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            value += text[i];
            continue;
        }
        const char c = text[++i];
        value += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return value;
}

}  // namespace

std::string ShellQuote(const std::string& s) {
    return "'" + ReplaceAll(s, "'", "'\\''") + "'";
}

TCommandResult RunCommand(const std::string& command) {
    TCommandResult r;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.Output.append(buf, n);
    int status = pclose(p);
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::vector<std::string>> MdbExport(const std::string& file, const std::string& table) {
    TCommandResult r =
        RunCommand("mdb-export -H -Q -d '\t' -R '\x1e' -0 NULL -b hex -T '%Y-%m-%d %H:%M:%S' " +
                   ShellQuote(file) + " " + ShellQuote(table));
    if (r.ExitCode != 0) throw std::runtime_error("mdb-export failed on " + file);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : SplitString(r.Output, '\x1e'))
        if (!line.empty()) rows.push_back(SplitLine(line));
    return rows;
}

std::vector<std::string> MdbTables(const std::string& file, bool withSystem) {
    TCommandResult r =
        RunCommand(std::string("mdb-tables -1 ") + (withSystem ? "-S " : "") + ShellQuote(file));
    if (r.ExitCode != 0) throw std::runtime_error("mdb-tables failed on " + file);
    std::vector<std::string> names;
    for (const std::string& n : SplitString(r.Output, '\n'))
        if (!Trim(n).empty()) names.push_back(Trim(n));
    return names;
}

std::vector<std::string> AccessFixtureFiles() {
    std::vector<std::string> files;
    const std::filesystem::path root = FixturePath("access");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        const std::string extension = entry.path().extension().string();
        if ((extension == ".mdb" || extension == ".accdb") && !StartsWith(relative, "encryption/"))
            files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string DoubleText(double value) {
    return Printed("%.17g", value);
}

std::string PlainDecimal(std::string text) {
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    while (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
    if (text.empty() || text == "0") return "0";
    return (negative ? "-" : "") + text;
}

std::string CanonicalValue(const std::string& type, const std::string& text) {
    if (text == "<NULL>") return text;
    if (type == "float") return Printed("%.9g", static_cast<float>(std::strtod(text.c_str(), nullptr)));
    if (type == "double") return DoubleText(std::strtod(text.c_str(), nullptr));
    if (type == "currency" || type == "numeric") return PlainDecimal(text);
    if (type == "datetime") return text.substr(0, 19);
    // mdb-reader writes "yyyy.mm.dd hh:mm:ss.fffffffff".
    if (type == "datetimextended") return ReplaceAll(text.substr(0, 10), ".", "-") + text.substr(10);
    if (type == "repid") return UpperCase(text);
    return text;
}

std::vector<std::string> CalculatedColumns(const std::string& file, const std::string& table) {
    TCommandResult r = RunCommand("mdb-prop " + ShellQuote(file) + " " + ShellQuote(table) + " 2>/dev/null");
    std::vector<std::string> columns;
    std::string current;
    for (const std::string& line : SplitString(r.Output, '\n')) {
        if (StartsWith(line, "name: "))
            current = line.substr(6);
        else if (StartsWith(Trim(line), "Expression:"))
            columns.push_back(current);
    }
    return columns;
}

std::vector<std::string> IndexOrder(const std::string& file, const std::string& table,
                                    const std::string& index, const std::string& column) {
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb) throw std::runtime_error("libmdb cannot open " + file);
    std::vector<std::string> values;
    MdbTableDef* t = mdb_read_table_by_name(mdb, const_cast<char*>(table.c_str()), MDB_TABLE);
    if (!t) {
        mdb_close(mdb);
        throw std::runtime_error("libmdb finds no table " + table);
    }
    mdb_read_columns(t);
    mdb_read_indices(t);
    mdb_rewind_table(t);
    std::vector<char> value(MDB_BIND_SIZE);
    int valueLen = 0;
    int colNum = mdb_bind_column_by_name(t, const_cast<char*>(column.c_str()), value.data(), &valueLen);
    for (unsigned i = 0; i < t->num_idxs; ++i) {
        auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, i));
        if (index != idx->name) continue;
        if (idx->num_keys == 0) {
            mdb_free_tabledef(t);
            mdb_close(mdb);
            throw std::runtime_error("libmdb cannot map index " + index);
        }
        MdbIndexChain chain;
        std::memset(&chain, 0, sizeof chain);
        guint32 pg;
        guint16 row;
        while (mdb_index_find_next(mdb, idx, &chain, &pg, &row)) {
            if (colNum < 0 || mdb_read_pg(mdb, pg) != mdb->fmt->pg_size || !mdb_read_row(t, row)) {
                values.push_back("<unreadable row>");
                continue;
            }
            values.push_back(valueLen ? std::string(value.data(), static_cast<std::size_t>(valueLen)) : "");
        }
    }
    mdb_free_tabledef(t);
    mdb_close(mdb);
    return values;
}

bool NodeAvailable() {
    return RunCommand("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1").ExitCode == 0;
}

TMdbReaderDump MdbReaderDump(const std::string& file, const std::string& password) {
    EnsureMdbReader();
    TCommandResult r = RunCommand("node " + ShellQuote(NpmFolder() + "/dump.mjs") + " " + ShellQuote(file) +
                                  " " + ShellQuote(password) + " 2>&1");
    if (r.ExitCode != 0) throw std::runtime_error("mdb-reader failed on " + file + ": " + r.Output);
    TMdbReaderDump dump;
    TMdbReaderTable* current = nullptr;
    for (const std::string& line : SplitString(r.Output, '\n')) {
        std::vector<std::string> f = SplitLine(line);
        if (f.empty()) continue;
        std::vector<std::string> rest(f.begin() + 1, f.end());
        if (f[0] == "PASSWORD")
            dump.Password = rest.empty() ? "" : rest[0];
        else if (f[0] == "TABLE")
            current = &dump.Tables[rest.at(0)];
        else if (f[0] == "COLUMNS" && current)
            current->Columns = rest;
        else if (f[0] == "ROW" && current) {
            std::vector<bool> nulls;
            for (std::string& value : rest) {
                nulls.push_back(value == "NULL");
                value = Unescaped(value);
            }
            current->Rows.push_back(rest);
            current->Nulls.push_back(nulls);
        }
    }
    return dump;
}

// The read value is -(d + f) with whole days d and a fraction f: Access meant day -d at the time f.
std::string AccessDateFromMdbReader(const std::string& text) {
    using namespace std::chrono;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return text;
    const sys_days epoch = sys_days(1899y / December / 30);
    const sys_days date = sys_days(std::chrono::year(year) / month / day);
    const int64_t secondsOfDay = hour * 3600 + minute * 60 + second;
    int64_t seconds = (date - epoch).count() * 86400 + secondsOfDay;
    if (seconds >= 0 || secondsOfDay == 0) return text;
    // The read value is -(d + f) with whole days d: Access meant day -d at the time f.
    const int64_t whole = -seconds / 86400, fraction = -seconds % 86400;
    seconds = -whole * 86400 + fraction;
    const sys_seconds moment = sys_seconds(epoch) + std::chrono::seconds(seconds);
    const year_month_day ymd(floor<days>(moment));
    const hh_mm_ss<std::chrono::seconds> time(moment - floor<days>(moment));
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u %02ld:%02ld:%02ld", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), long(time.hours().count()), long(time.minutes().count()),
                  long(time.seconds().count()));
    return out;
}
