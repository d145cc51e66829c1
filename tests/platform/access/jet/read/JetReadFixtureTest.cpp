// Every table of every Access-made fixture read by the Jet reader, value by value, as the
// independent reader mdb-reader reads it; the values it misreads (calculated columns, dates before
// 1899-12-30 with a time) as the product's current reader reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "AccessReaders.h"
#include "JetReadSupport.h"
#include "TestSupport.h"
#include "platform/access/UAccessFile.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// mdb-reader reads a date before 1899-12-30 that has a time as one negative count of days.
bool MisreadDate(const std::string& type, const std::string& text) {
    return type == "datetime" && text < "1899-12-30" && text.substr(11, 8) != "00:00:00";
}

std::string ProductText(const TDalValue& v) {
    switch (v.Kind) {
        case TDalValueKind::Null: return "<NULL>";
        case TDalValueKind::Integer: return std::to_string(v.Int);
        case TDalValueKind::Double: return DoubleText(v.Dbl);
        case TDalValueKind::Decimal: return PlainDecimal(v.Data);
        case TDalValueKind::DateTime: {
            const TDalDateTime& d = v.DateTime;
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day, d.Hour, d.Minute,
                          d.Second);
            return text;
        }
        case TDalValueKind::Bytes: {
            TJetField bytes;
            bytes.Kind = TJetValueKind::Bytes;
            bytes.Data = v.Data;
            return FieldText(bytes);
        }
        default: return v.Data;
    }
}

std::string JetAsProduct(const TJetField& f) {
    if (f.Kind == TJetValueKind::Decimal) return PlainDecimal(f.Data);
    if (f.Kind == TJetValueKind::DateTime) return FieldText(f).substr(0, 19);
    return FieldText(f);
}

// The rows of a table as the product's current reader gives them.
std::vector<TDalRow> ProductRows(const std::string& file, const std::string& password, const std::string& table) {
    TAccessFile access(file, true, false, false);
    access.CheckPassword(password);
    auto reader = access.OpenTable(table);
    std::vector<TDalRow> rows;
    TDalRow row;
    while (reader->Next(row)) rows.push_back(row);
    return rows;
}

// Every value of every row as the product's current reader reads it.
void ExpectProductRows(TJetReader& reader, const std::string& file, const std::string& password,
                       const std::string& table) {
    auto rows = reader.OpenTable(table);
    std::vector<TDalRow> product = ProductRows(file, password, table);
    std::vector<TJetField> row;
    size_t r = 0;
    for (; rows->Next(row); ++r) {
        ASSERT_LT(r, product.size());
        for (size_t c = 0; c < row.size(); ++c) {
            // The product reads a complex column as its hidden rows' values, not their key.
            if (rows->Def().Columns[c].Type == TJetType::Complex) continue;
            EXPECT_EQ(JetAsProduct(row[c]), ProductText(product[r][c])) << rows->Def().Columns[c].Name << " row " << r;
        }
    }
    EXPECT_EQ(r, product.size());
}

}  // namespace

TEST(JetReadFixtures, EveryTableReadsAsTheIndependentReaderReadsIt) {
    if (!NodeAvailable()) GTEST_SKIP() << "node and npm are needed for mdb-reader";
    for (const std::string& relative : AccessFixtureFiles()) {
        SCOPED_TRACE(relative);
        const std::string file = FixturePath("access/" + relative), password = FixturePassword(relative);
        auto reader = TJetReader::Open(file, password);
        TMdbReaderDump dump;
        try {
            dump = MdbReaderDump(file, password);
        } catch (const std::runtime_error&) {
            // mdb-reader refuses column kinds it does not know.
            for (const std::string& name : reader->TableNames()) ExpectProductRows(*reader, file, password, name);
            continue;
        }
        std::vector<std::string> names = reader->TableNames();
        std::vector<std::string> expectedNames;
        for (const auto& [name, table] : dump.Tables) expectedNames.push_back(name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expectedNames);
        for (const auto& [name, expected] : dump.Tables) {
            SCOPED_TRACE(name);
            // Rows are compared as multisets: mdb-reader meets a row Access moved to another page
            // where it went, the Jet reader where its pointer stays.
            auto rows = reader->OpenTable(name);
            const TJetTableDef& def = rows->Def();
            std::vector<size_t> at;  // of each mdb-reader column in the table
            std::vector<std::string> types;
            for (const std::string& column : expected.Columns) {
                const std::string columnName = column.substr(0, column.rfind(':'));
                types.push_back(column.substr(column.rfind(':') + 1));
                size_t k = 0;
                while (k < def.Columns.size() && def.Columns[k].Name != columnName) ++k;
                ASSERT_LT(k, def.Columns.size()) << "no column " << columnName;
                at.push_back(k);
            }
            // The product's reader meets the rows in mdb-reader's order.
            std::vector<TDalRow> product;
            std::vector<std::string> wanted, got;
            for (size_t r = 0; r < expected.Rows.size(); ++r) {
                std::string text;
                for (size_t c = 0; c < at.size(); ++c) {
                    const std::string mdbText = expected.Nulls[r][c] ? "<NULL>" : expected.Rows[r][c];
                    if (def.Columns[at[c]].Calculated || MisreadDate(types[c], mdbText)) {
                        if (product.empty()) product = ProductRows(file, password, name);
                        ASSERT_LT(r, product.size());
                        text += ProductText(product[r][at[c]]) + '|';
                    } else {
                        text += CanonicalValue(types[c], mdbText) + '|';
                    }
                }
                wanted.push_back(text);
            }
            std::vector<TJetField> row;
            while (rows->Next(row)) {
                std::string text;
                for (size_t c = 0; c < at.size(); ++c) {
                    const bool asProduct = def.Columns[at[c]].Calculated ||
                                           (row[at[c]].Kind == TJetValueKind::DateTime &&
                                            MisreadDate(types[c], FieldText(row[at[c]])));
                    text += (asProduct ? JetAsProduct(row[at[c]]) : CanonicalValue(types[c], FieldText(row[at[c]]))) + '|';
                }
                got.push_back(text);
            }
            std::sort(wanted.begin(), wanted.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, wanted);
        }
    }
}
