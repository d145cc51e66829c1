// Row windows and column subsets over database readers, read the way the row loop reads them.
#include "ReadTestSupport.h"
#include "read/UPartColumnDataReader.h"
#include "read/UPartRowDataReader.h"

namespace {

class FilterDataReaderTest : public ReadTest {};

// The ID column of the rows a reader delivers.
std::vector<std::string> Ids(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row[0]);
    return ids;
}

std::vector<std::string> Range(int first, int last) {
    std::vector<std::string> ids;
    for (int i = first; i <= last; ++i) ids.push_back(std::to_string(i));
    return ids;
}

}  // namespace

TEST_F(FilterDataReaderTest, RowWindowsOverAHundredRows) {
    TUniConnection c;
    OpenNumberedTable(c, 100);
    struct Case {
        int skip, count, first, last, total;
    } cases[] = {
        {10, 5, 11, 15, 5}, {0, 100, 1, 100, 100}, {95, 10, 96, 100, 5},  // cut at the table's end
        {100, 5, 1, 0, 0},                                                // nothing left
        {0, 0, 1, 0, 0},    {99, 1, 100, 100, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.skip) + "+" + std::to_string(k.count));
        auto inner = TableReader(c, "Numbers");
        TPartRowDataReader range(*inner, k.count, k.skip + 1);
        auto rows = ReadLikeRowLoop(range);
        EXPECT_EQ(Ids(rows), Range(k.first, k.last));
        EXPECT_EQ(range.TotalRows(), k.total);
        range.Close();
    }
}

// Rows are numbered from 1 inside the window; messages still name the source row.
TEST_F(FilterDataReaderTest, RowWindowNumbersItsRows) {
    TUniConnection c;
    OpenNumberedTable(c, 100);
    auto inner = TableReader(c, "Numbers");
    TPartRowDataReader range(*inner, 5, 11);
    range.Open();
    range.GotoIndex(1);
    EXPECT_EQ(range.RowIndex(), 1);
    EXPECT_EQ(range.Value(0), "11");
    range.GotoIndex(3);
    EXPECT_EQ(range.Value(0), "13");
    EXPECT_EQ(range.RowPositionText(), " Row 13");
    EXPECT_EQ(range.Description(),
              "FilterDataReader class TPartRowDataReader\r\n DataReader class TUniDBReader\r\n Desc: From "
              "Table: Numbers");
}

// A window over a reader whose count failed, or whose count is too low, still delivers its rows.
TEST_F(FilterDataReaderTest, RowWindowDoesNotTrustTheInnerCount) {
    auto fake = ConnectFake();
    TFakeResult result;
    result.Fields = {{.Name = "ID", .DataType = TFieldType::ftInteger}};
    for (int i = 1; i <= 20; ++i) {
        TDalValue v;
        v.SetInteger(i);
        result.Rows.push_back({v});
    }
    FakeResults()["select ID from T"] = result;
    TFakeResult zero;
    zero.Fields = {{.Name = "C", .DataType = TFieldType::ftInteger}};
    zero.Rows.resize(1, TDalRow(1));
    zero.Rows[0][0].SetInteger(0);
    struct Case {
        const char* name;
        TFakeResult count;
        int total;
    } cases[] = {
        {"count fails", TFakeResult{.Failures = 1000, .Error = "no count"}, -1},
        {"count says 0", zero, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FakeResults()["select count(*) from (select ID from T) mg_count"] = k.count;
        FakeResults()["select count(1) from (select ID from T) a"] = k.count;
        auto inner = QueryReader(*fake, "select ID from T");
        TPartRowDataReader range(*inner, 5, 11);
        EXPECT_EQ(Ids(ReadLikeRowLoop(range)), Range(11, 15));
        EXPECT_EQ(range.TotalRows(), k.total);
        inner->Close();
        EXPECT_EQ(Ids(ReadLikeRowLoop(*inner)), Range(1, 20));
    }
}

TEST_F(FilterDataReaderTest, ColumnSubsetsInAnyOrder) {
    TUniConnection c;
    OpenNewAccessFile(c, "abc.mdb");
    Execute(c, {"create table [T] ([A] text(5), [B] text(5), [C] text(5))",
                "insert into [T] values ('a1', 'b1', 'c1')"});
    auto reader = QueryReader(c, "select * from [T]");
    struct Case {
        std::vector<int> columns;
        std::vector<std::string> names, values;
    } cases[] = {
        {{2, 0}, {"C", "A"}, {"c1", "a1"}},
        {{1}, {"B"}, {"b1"}},
        {{0, 0, 2}, {"A", "A", "C"}, {"a1", "a1", "c1"}},
    };
    TPartColumnDataReaderAdapter adapter;
    for (const Case& k : cases) {
        TPartColumnDataReader& columns = adapter.Wrap(*reader, k.columns);
        auto rows = ReadLikeRowLoop(columns);
        EXPECT_EQ(columns.FieldCount(), static_cast<int>(k.columns.size()));
        std::vector<std::string> names;
        for (int i = 0; i < columns.FieldCount(); ++i) names.push_back(columns.FieldName(i));
        EXPECT_EQ(names, k.names);
        EXPECT_EQ(rows, std::vector<std::vector<std::string>>{k.values});
        columns.Close();
    }
    TPartColumnDataReader& columns = adapter.Wrap(*reader, {2, 0});
    columns.Open();
    EXPECT_EQ(ErrorOf([&] { columns.Value(2); }),
              "TPartColumnDataReader: column 2 is not one of the 2 chosen columns");
}
