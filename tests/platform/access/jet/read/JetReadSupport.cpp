/*
 * Reduces every value the Jet reader returns to one text form and compares files in that form.
 * ReadAllTables opens a file, goes through each table name and collects each row as a list of
 * FieldText strings. ExpectReadsAsMdbReader matches a reader against an mdb-reader dump: it finds
 * each dumped column by name, passes both sides through CanonicalValue for the dumped type, and
 * compares the sorted row texts. FixturePassword supplies the password a fixture needs.
 */
#include "JetReadSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/access/jet/UJetReader.h"

namespace {}  // namespace

std::string FixturePassword(const std::string& relative) {
    // Only this fixture path gets a password; any other path returns "", which opens the file
    // without one.
    return relative == "password/V2000_with-password.mdb" ? "password" : "";
}

std::string FieldText(const TJetField& v) {
    // snprintf truncates rather than overflowing; the date form, the longest used here, is 29
    // characters when its fields are in range.
    char text[64];
    switch (v.Kind) {
        case TJetValueKind::Null:
            return "<NULL>";
        case TJetValueKind::Boolean:
        case TJetValueKind::Integer:
            return std::to_string(v.Int);
        case TJetValueKind::Double:
            // 17 significant digits are enough for two distinct doubles to print as distinct
            // texts, so comparisons see the whole value.
            std::snprintf(text, sizeof text, "%.17g", v.Dbl);
            return text;
        case TJetValueKind::DateTime: {
            const TJetDateTime& d = v.Date;
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09d", d.Year, d.Month, d.Day,
                          d.Hour, d.Minute, d.Second, d.Nanosecond);
            return text;
        }
        case TJetValueKind::Bytes: {
            std::string hex;
            // Bytes 0x0A 0xFF become "0AFF", in upper case with two digits per byte.
            for (unsigned char c : v.Data) {
                std::snprintf(text, sizeof text, "%02X", c);
                hex += text;
            }
            return hex;
        }
        // Decimal values already hold their exact text in Data, so they pass through unchanged, as
        // text does.
        case TJetValueKind::Decimal:
        case TJetValueKind::Text:
            return v.Data;
    }
    return "";
}

std::map<std::string, TTableRows> ReadAllTables(const std::string& file, const std::string& password) {
    auto reader = TJetReader::Open(file, password);
    std::map<std::string, TTableRows> tables;
    for (const std::string& name : reader->TableNames()) {
        auto rows = reader->OpenTable(name);
        std::vector<TJetField> row;
        // tables[name] creates the entry before any row is read, so a table with no rows still
        // appears, with an empty list.
        TTableRows& out = tables[name];
        while (rows->Next(row)) {
            std::vector<std::string> texts;
            for (const TJetField& f : row) texts.push_back(FieldText(f));
            out.push_back(std::move(texts));
        }
    }
    return tables;
}

void ExpectReadsAsMdbReader(TJetReader& reader, const TMdbReaderDump& dump) {
    std::vector<std::string> names = reader.TableNames();
    std::vector<std::string> expectedNames;
    for (const auto& [name, table] : dump.Tables) expectedNames.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expectedNames);
    for (const auto& [name, expected] : dump.Tables) {
        SCOPED_TRACE(name);
        // Rows are compared as multisets: mdb-reader meets a row Access moved to another page
        // where it went, the Jet reader where its pointer stays.
        auto rows = reader.OpenTable(name);
        const TJetTableDef& def = rows->Def();
        std::vector<size_t> at;  // of each mdb-reader column in the table
        std::vector<std::string> types;
        for (const std::string& column : expected.Columns) {
            // A dumped column is "name:type", split at the last colon, so "a:b:text" gives the
            // name "a:b" and the type "text".
            const std::string columnName = column.substr(0, column.rfind(':'));
            types.push_back(column.substr(column.rfind(':') + 1));
            size_t k = 0;
            while (k < def.Columns.size() && def.Columns[k].Name != columnName) ++k;
            // On failure, ASSERT returns from this function, so any tables not yet compared are
            // skipped.
            ASSERT_LT(k, def.Columns.size()) << "no column " << columnName;
            at.push_back(k);
        }
        std::vector<std::string> wanted, got;
        for (size_t r = 0; r < expected.Rows.size(); ++r) {
            std::string text;
            for (size_t c = 0; c < at.size(); ++c) {
                const std::string mdbText = expected.Nulls[r][c] ? "<NULL>" : expected.Rows[r][c];
                const std::string value = types[c] == "datetime" ? AccessDateFromMdbReader(mdbText) : mdbText;
                // Calculated columns contribute "-" on both sides, so they always match; the
                // values of a row are joined with '|' into one string.
                text += (def.Columns[at[c]].Calculated ? "-" : CanonicalValue(types[c], value)) + '|';
            }
            wanted.push_back(text);
        }
        std::vector<TJetField> row;
        while (rows->Next(row)) {
            std::string text;
            for (size_t c = 0; c < at.size(); ++c) {
                const std::string jetText = FieldText(row[at[c]]);
                text += (def.Columns[at[c]].Calculated ? "-" : CanonicalValue(types[c], jetText)) + '|';
            }
            got.push_back(text);
        }
        // After sorting, a duplicated row must appear the same number of times on both sides.
        std::sort(wanted.begin(), wanted.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, wanted);
    }
}
