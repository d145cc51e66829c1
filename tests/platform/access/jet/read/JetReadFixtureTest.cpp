// Every table of every Access-made fixture read by the Jet reader, value by value, as the
// independent reader mdb-reader reads it. What mdb-reader misreads (calculated columns, dates
// before 1899-12-30 with a time) is left to tests with known values; files it refuses are read
// whole and counted against mdb-export.
#include <gtest/gtest.h>

#include "AccessReaders.h"
#include "JetReadSupport.h"
#include "TestSupport.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// mdb-reader reads a date before 1899-12-30 that has a time as one negative count of days.
bool MisreadDate(const std::string& type, const std::string& text) {
    return type == "datetime" && text < "1899-12-30" && text.substr(11, 8) != "00:00:00";
}

// Every row of every table, as many as mdb-export counts.
void ExpectRowCounts(TJetReader& reader, const std::string& file) {
    for (const std::string& name : reader.TableNames()) {
        auto rows = reader.OpenTable(name);
        std::vector<TJetField> row;
        size_t count = 0;
        while (rows->Next(row)) ++count;
        EXPECT_EQ(count, MdbExport(file, name).size()) << name;
    }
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
            ExpectRowCounts(*reader, file);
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
            std::vector<std::string> wanted, got;
            for (size_t r = 0; r < expected.Rows.size(); ++r) {
                std::string text;
                for (size_t c = 0; c < at.size(); ++c) {
                    const std::string mdbText = expected.Nulls[r][c] ? "<NULL>" : expected.Rows[r][c];
                    const bool skipped = def.Columns[at[c]].Calculated || MisreadDate(types[c], mdbText);
                    text += (skipped ? "-" : CanonicalValue(types[c], mdbText)) + '|';
                }
                wanted.push_back(text);
            }
            std::vector<TJetField> row;
            while (rows->Next(row)) {
                std::string text;
                for (size_t c = 0; c < at.size(); ++c) {
                    const std::string jetText = FieldText(row[at[c]]);
                    const bool skipped = def.Columns[at[c]].Calculated ||
                                         (row[at[c]].Kind == TJetValueKind::DateTime && MisreadDate(types[c], jetText));
                    text += (skipped ? "-" : CanonicalValue(types[c], jetText)) + '|';
                }
                got.push_back(text);
            }
            std::sort(wanted.begin(), wanted.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, wanted);
        }
    }
}
