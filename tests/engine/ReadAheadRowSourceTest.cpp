// The read-ahead row source against the direct one over the same in-memory reader: the loop must
// see the same rows, positions, read failures and reader failures, at the same places, whatever
// the block size; and finishing early must not wait for the rest of the source.
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "engine/UReadAheadRowSource.h"
#include "platform/os/UErrors.h"
#include "read/UDataReader.h"

namespace {

// Rows of "r<row>c<column>" texts; chosen cells, a Next or a HasNext fail on chosen rows.
class TListReader : public TDataReader {
  public:
    int Rows = 0;
    int Columns = 2;
    std::set<std::pair<int, int>> FailingCells;  // (row, column)
    int FailNextAt = 0;                          // 1-based row whose Next raises
    int FailHasNextAt = 0;                       // 1-based row whose HasNext raises

    void Open() override { FRowIndex = 1; }
    void Close() override {}
    void GotoIndex(int) override {}
    bool HasNext() override {
        if (FRowIndex == FailHasNextAt) throw EError("HasNext failed at " + std::to_string(FRowIndex));
        return FRowIndex <= Rows;
    }
    void Next() override {
        if (FRowIndex == FailNextAt) throw EError("Next failed at " + std::to_string(FRowIndex));
        ++FRowIndex;
    }
    std::string RowPositionText() const override { return " Line " + std::to_string(FRowIndex + 10); }
    std::string FieldName(int i) const override { return "C" + std::to_string(i); }
    std::string Value(int i) const override {
        if (FailingCells.count({FRowIndex, i})) throw EError("bad cell " + std::to_string(FRowIndex));
        return "r" + std::to_string(FRowIndex) + "c" + std::to_string(i);
    }
    int TotalRows() const override { return Rows; }
    int FieldCount() const override { return Columns; }
    std::string Desc() const override { return "list"; }
    std::string BadFileName() const override { return "list_bad.csv"; }
    std::string ClassName() const override { return "TListReader"; }
};

// What the row loop sees, the way it asks: HasNext, the row, Next; then the index it reports.
std::vector<std::string> Trace(TRowSource& source, int columns) {
    std::vector<std::string> seen;
    try {
        while (source.HasNext()) {
            const TSourceRow& row = source.Row();
            std::string line = std::to_string(row.Index) + row.Position + ":";
            for (int i = 0; i < columns; ++i) {
                const std::string* failure = row.Failure(i);
                line += " " + (failure ? "!" + *failure : row.Values[static_cast<size_t>(i)]);
                try {
                    line += "/" + source.Value(i);
                } catch (const std::exception& e) {
                    line += "/!" + std::string(e.what());
                }
            }
            seen.push_back(line);
            source.Next();
        }
    } catch (const std::exception& e) {
        seen.push_back(std::string("raised: ") + e.what());
    }
    seen.push_back("index " + std::to_string(source.RowIndex()));
    source.Finish();
    return seen;
}

struct TCase {
    const char* Name;
    int Rows;
    std::set<std::pair<int, int>> FailingCells;
    int FailNextAt;
    int FailHasNextAt;
    size_t ExpectedLines;  // of the direct trace, so an empty trace cannot pass
};

}  // namespace

TEST(ReadAheadRowSourceTest, LoopSeesWhatTheDirectReaderGives) {
    const TCase cases[] = {
        {"empty source", 0, {}, 0, 0, 1},
        {"rows filling whole blocks", 9, {}, 0, 0, 10},
        {"rows ending inside a block", 10, {}, 0, 0, 11},
        {"unreadable cells", 8, {{2, 1}, {3, 0}, {7, 1}}, 0, 0, 9},
        {"Next fails at a block's last row", 9, {}, 3, 0, 5},
        {"Next fails inside a block", 9, {}, 5, 0, 7},
        {"HasNext fails at a block's first row", 9, {}, 0, 4, 5},
        {"HasNext fails on the first row", 9, {}, 0, 1, 2},
    };
    for (const TCase& c : cases) {
        for (size_t rowsPerBlock : {1, 3, 512}) {
            TListReader direct, ahead;
            for (TListReader* reader : {&direct, &ahead}) {
                reader->Rows = c.Rows;
                reader->FailingCells = c.FailingCells;
                reader->FailNextAt = c.FailNextAt;
                reader->FailHasNextAt = c.FailHasNextAt;
                reader->Open();
            }
            TDirectRowSource directSource(direct, direct.Columns);
            std::vector<std::string> expected = Trace(directSource, direct.Columns);
            TReadAheadRowSource aheadSource(ahead, ahead.Columns, nullptr, rowsPerBlock);
            EXPECT_EQ(Trace(aheadSource, ahead.Columns), expected)
                << c.Name << ", blocks of " << rowsPerBlock;
            EXPECT_EQ(expected.size(), c.ExpectedLines) << c.Name;
        }
    }
}

TEST(ReadAheadRowSourceTest, BadCellRaisesItsOwnMessageAsValue) {
    TListReader reader;
    reader.Rows = 3;
    reader.FailingCells = {{2, 0}};
    reader.Open();
    TReadAheadRowSource source(reader, reader.Columns, nullptr, 2);
    source.Next();
    EXPECT_EQ(ErrorOf([&] { source.Value(0); }), "bad cell 2");
    EXPECT_EQ(source.Value(1), "r2c1");
    EXPECT_EQ(source.Row().Position, " Line 12");
}

// Finishing after two rows of a long source returns at once; the reader went no further than four
// blocks from the loop's block, and a block ends early once its text passes the byte limit.
TEST(ReadAheadRowSourceTest, FinishEndsReadingWithinTheBlocksAhead) {
    struct TLimit {
        size_t RowsPerBlock, BytesPerBlock;
        int MostRowsRead;  // the reader's index, one past the last row it read
    };
    for (TLimit limit : {TLimit{16, 1 << 20, 1 + 4 * 16}, TLimit{512, 200, 3 + 4 * 2}}) {
        TListReader reader;
        reader.Rows = 1000000;
        reader.Open();
        TReadAheadRowSource source(reader, reader.Columns, nullptr, limit.RowsPerBlock, limit.BytesPerBlock);
        source.Next();
        source.Next();
        EXPECT_EQ(source.Row().Index, 3);
        source.Finish();
        EXPECT_LE(reader.RowIndex(), limit.MostRowsRead) << limit.RowsPerBlock;
    }
}
