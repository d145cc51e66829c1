#include "AccessReaders.h"

#include <mdbtools.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "TestSupport.h"
#include "platform/os/UTextUtil.h"

namespace {

// The dump script, and the pinned mdb-reader that scripts/install-deps installs beside it.
const std::string MdbReaderFolder = MG_MDB_READER;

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

std::vector<std::vector<std::string>> MdbExport(const std::string& file, const std::string& table) {
    TCommandResult r =
        RunCommand("mdb-export -H -Q -d '\t' -R '\x1e' -0 NULL -b hex -T '%Y-%m-%d %H:%M:%S' " +
                   ShellQuote(file) + " " + ShellQuote(table));
    if (r.Status != 0) throw std::runtime_error("mdb-export failed on " + file);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : SplitString(r.Output, '\x1e'))
        if (!line.empty()) rows.push_back(SplitLine(line));
    return rows;
}

std::vector<std::string> MdbTables(const std::string& file, bool withSystem) {
    TCommandResult r =
        RunCommand(std::string("mdb-tables -1 ") + (withSystem ? "-S " : "") + ShellQuote(file));
    if (r.Status != 0) throw std::runtime_error("mdb-tables failed on " + file);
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

std::string MdbReaderMissing() {
    if (RunCommand("command -v node").Status != 0) return "node is not installed: mdb-reader cannot run";
    if (!std::filesystem::exists(MdbReaderFolder + "/node_modules/mdb-reader/package.json"))
        return "mdb-reader is not installed in " + MdbReaderFolder + " (scripts/install-deps installs it)";
    return "";
}

TMdbReaderDump MdbReaderDump(const std::string& file, const std::string& password) {
    if (const std::string missing = MdbReaderMissing(); !missing.empty()) throw std::runtime_error(missing);
    TCommandResult r = RunCommand("node " + ShellQuote(MdbReaderFolder + "/dump.mjs") + " " +
                                  ShellQuote(file) + " " + ShellQuote(password) + " 2>&1");
    if (r.Status != 0) throw std::runtime_error("mdb-reader failed on " + file + ": " + r.Output);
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
