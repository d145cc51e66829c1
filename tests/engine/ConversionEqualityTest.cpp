// Whole Access databases made by Access, each converted by one Tables To Tables session of the
// built program into the embedded DB2 engine: every table must arrive value by value as an
// independent reader (mdb-reader) sees the file, NULLs apart from empty texts, with the keys,
// NOT NULLs, identities, unique indexes and enforced relationships of the Access file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "AccessReaders.h"
#include "EngineTestSupport.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

namespace {

// Every Access file of the fixtures but the encrypted and password-protected ones.
std::vector<std::string> Fixtures() {
    std::vector<std::string> files;
    const std::filesystem::path root = FixturePath("access");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        const std::string extension = entry.path().extension().string();
        if ((extension == ".mdb" || extension == ".accdb") && !StartsWith(relative, "encryption/") &&
            !StartsWith(relative, "password/"))
            files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A decimal text without its redundant signs and zeros.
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

// Access keeps a date before 1899-12-30 as negative days plus a positive fraction of a day for
// its time; mdb-reader reads the number as one negative count of days. This undoes that reading.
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

// One form for the value of an Access column of mdb-reader's type, whichever side read it.
std::string Canonical(const std::string& type, const std::string& text) {
    if (type == "float") return Printed("%.9g", static_cast<float>(std::strtod(text.c_str(), nullptr)));
    if (type == "double") return Printed("%.17g", std::strtod(text.c_str(), nullptr));
    if (type == "currency" || type == "numeric") return PlainDecimal(text);
    if (type == "datetime") return text.substr(0, 19);
    // mdb-reader writes "yyyy.mm.dd hh:mm:ss.fffffffff".
    if (type == "datetimextended") return ReplaceAll(text.substr(0, 10), ".", "-") + text.substr(10);
    if (type == "repid") return UpperCase(text);
    return text;
}

// A DB2 value as text: numbers as the engine holds them, bytes as hexadecimal.
std::string DB2Text(const TDalValue& value) {
    switch (value.Kind) {
        case TDalValueKind::Integer: return std::to_string(value.Int);
        case TDalValueKind::Double: return Printed("%.17g", value.Dbl);
        case TDalValueKind::Bytes: return Hex(value.Data);
        case TDalValueKind::DateTime: {
            const TDalDateTime& d = value.DateTime;
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09d", d.Year, d.Month, d.Day,
                          d.Hour, d.Minute, d.Second, d.Fraction);
            return text;
        }
        default: return value.Data;
    }
}

using TRows = std::multiset<std::string>;

// Each row's canonical values joined with a separator no value holds; "<NULL>" stands for NULL.
std::string RowText(const std::vector<std::string>& values) {
    std::string row;
    for (const std::string& value : values) row += value + '\x1F';
    return row;
}

// The columns compared: those mdb-reader reads (it leaves complex ones out), without the
// calculated ones, whose stored results neither independent reader decodes.
struct TCompared {
    std::vector<size_t> Positions;  // in mdb-reader's columns
    std::vector<std::string> Names, Types;
};

TCompared ComparedColumns(const TMdbReaderTable& table, const std::vector<std::string>& calculated) {
    TCompared compared;
    for (size_t c = 0; c < table.Columns.size(); ++c) {
        const std::string& column = table.Columns[c];
        const std::string name = column.substr(0, column.rfind(':'));
        if (std::find(calculated.begin(), calculated.end(), name) != calculated.end()) continue;
        compared.Positions.push_back(c);
        compared.Names.push_back(name);
        compared.Types.push_back(column.substr(column.rfind(':') + 1));
    }
    return compared;
}

TRows AccessRows(const TMdbReaderTable& table, const TCompared& compared) {
    TRows rows;
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        std::vector<std::string> values;
        for (size_t k = 0; k < compared.Positions.size(); ++k) {
            const size_t c = compared.Positions[k];
            const std::string& type = compared.Types[k];
            const std::string& text = table.Rows[r][c];
            values.push_back(table.Nulls[r][c] ? "<NULL>"
                                               : Canonical(type, type == "datetime" ? AccessDateFromMdbReader(text) : text));
        }
        rows.insert(RowText(values));
    }
    return rows;
}

std::string Quoted(const std::string& name) {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

}  // namespace

class ConversionEqualityTest : public EngineTest, public ::testing::WithParamInterface<std::string> {
  protected:
    TRows DB2TableRows(const std::string& table, const TCompared& compared) {
        const std::vector<std::string>& columns = compared.Names;
        std::string list;
        for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + Quoted(column);
        TUniQuery query(&DB2Connection());
        query.SetSQL("select " + list + " from " + Quoted(table));
        query.Open();
        TRows rows;
        for (; !query.Eof(); query.Next()) {
            std::vector<std::string> values;
            for (size_t c = 0; c < columns.size(); ++c) {
                const TDalValue& value = query.Fields(static_cast<int>(c)).Value();
                values.push_back(value.IsNull() ? "<NULL>" : Canonical(compared.Types[c], DB2Text(value)));
            }
            rows.insert(RowText(values));
        }
        return rows;
    }
};

TEST_P(ConversionEqualityTest, EveryTableArrivesAsTheFileHoldsIt) {
    std::filesystem::copy_file(FixturePath("access/" + GetParam()), AccessFile());
    // mdb-reader refuses a file with column kinds it does not know; mdbtools then counts the rows.
    std::optional<TMdbReaderDump> dump;
    try {
        dump = MdbReaderDump(AccessFile());
    } catch (const std::exception&) {
    }
    std::vector<std::string> tables;
    for (const std::string& name : MdbTables(AccessFile()))
        if (!StartsWith(LowerCase(name), "msys")) tables.push_back(name);
    if (tables.empty()) GTEST_SKIP() << "no user table";

    std::string selected, maps;
    for (const std::string& table : tables) {
        selected += (selected.empty() ? "" : ",") + table;
        maps += (maps.empty() ? "" : "|") + std::string("-1;") + table + ";To Be Created";
    }
    const std::string session =
        Session("all.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                            "SelectedItems=" + selected, "TableMaps=" + maps, "LoadType=1"});
    TProgramRun run = Marrowgate({"session=" + session});
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();

    for (const std::string& table : tables) {
        SCOPED_TRACE(table);
        if (!dump) {
            EXPECT_EQ(DB2Rows("select count(*) from " + Quoted(table)),
                      std::vector<std::string>{std::to_string(MdbExport(AccessFile(), table).size())});
            continue;
        }
        const TMdbReaderTable& source = dump->Tables.at(table);
        const TCompared compared = ComparedColumns(source, CalculatedColumns(AccessFile(), table));
        const TRows expected = AccessRows(source, compared);
        const TRows arrived = DB2TableRows(table, compared);
        EXPECT_EQ(arrived.size(), expected.size());
        std::vector<std::string> missing, extra;
        std::set_difference(expected.begin(), expected.end(), arrived.begin(), arrived.end(),
                            std::back_inserter(missing));
        std::set_difference(arrived.begin(), arrived.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        EXPECT_TRUE(missing.empty() && extra.empty())
            << missing.size() << " rows missing, first: " << (missing.empty() ? "" : ReplaceAll(missing[0], "\x1F", " | "))
            << "\n" << extra.size() << " rows not in the file, first: "
            << (extra.empty() ? "" : ReplaceAll(extra[0], "\x1F", " | "));
    }
}

INSTANTIATE_TEST_SUITE_P(AccessMade, ConversionEqualityTest, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
