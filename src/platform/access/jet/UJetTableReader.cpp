#include <optional>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetDataPage.h"
#include "platform/access/jet/UJetLongValue.h"
#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/access/jet/UJetRowCodec.h"
#include "platform/access/jet/UJetUsageMap.h"
#include "platform/access/jet/UJetValueCodec.h"
#include "platform/os/UErrors.h"

namespace {

// A calculated value: 16 bytes of header, the value's length, then the value.
constexpr std::size_t CalculatedHeader = 20;

}  // namespace

struct TJetTableReader::TImpl {
    std::unique_ptr<TJetPageFile> OwnFile;
    TJetPageFile& File;
    TJetTable Table;
    TJetTableDef Def;
    TJetCodePage* CodePage;
    std::vector<std::uint32_t> Pages;  // from the usage map, in its order
    std::size_t NextPage = 0;
    // The data page being read and, for a row Access moved, the page it moved to: copies, so that
    // the page cache can let go of pages between reads.
    TJetPage Page, MovedPage;
    std::uint32_t PageNumber = 0, RowPageNumber = 0;
    std::uint16_t Rows = 0, Row = 0;
    std::uint64_t RowsRead = 0;
    bool Done = false;
    const std::uint8_t* RowData = nullptr;
    std::size_t RowSize = 0;
    std::vector<TJetValueSpan> Spans;
    bool Located = false;
    TJetBytes LongValue;
    std::vector<std::string>* Skipped = nullptr;  // set: damaged pages are named here and passed over

    TImpl(std::unique_ptr<TJetPageFile> file, TJetTable table, TJetCodePage* codePage)
        : OwnFile(std::move(file)), File(*OwnFile), Table(std::move(table)), CodePage(codePage) {}

    [[noreturn]] void Fail(std::uint32_t page, const std::string& what) const {
        throw EError("Cannot read table " + Table.Name + " of Access database " + File.FileName() +
                     ": page " + std::to_string(page) + ": " + what);
    }

    // A page of this table's rows, checked; its rows are checked as it is read.
    void LoadDataPage(std::uint32_t page, TJetPage& into) {
        if (page >= File.PageCount())
            Fail(page, "beyond the end of the file; the file is truncated or damaged");
        into = File.Read(page);
        File.ReleaseMemory();
        if (into[0] != 0x01 || DataPageOwner(into) != Table.TdefPage)
            Fail(page, "not a data page of the table");
        try {
            CheckDataPageRows(into);
        } catch (const EError& e) {
            Fail(page, e.what());
        }
    }

    bool NextPageOfTable() {
        while (NextPage < Pages.size()) {
            PageNumber = Pages[NextPage++];
            Row = Rows = 0;
            if (!Salvaged([&] { LoadDataPage(PageNumber, Page); })) continue;
            Rows = DataPageRowCount(Page);
            return true;
        }
        return false;
    }

    // Runs read; when told to pass over damage, a failure is named in Skipped and answers false.
    template <typename F>
    bool Salvaged(F&& read) {
        if (!Skipped) {
            read();
            return true;
        }
        try {
            read();
            return true;
        } catch (const EError& e) {
            Skipped->push_back(e.what());
            return false;
        }
    }

    // The current row's bytes; false for a deleted row. A row Access moved is read where it went.
    bool LocateRow(std::uint16_t row) {
        if (auto bounds = DataPageRow(Page, row)) {
            SetRow(Page, PageNumber, *bounds);
            return true;
        }
        std::optional<std::uint32_t> moved = DataPageMovedRow(Page, row);
        if (!moved) return false;
        LoadDataPage(PointerPage(*moved), MovedPage);
        auto bounds = DataPageRowBytes(MovedPage, static_cast<std::uint16_t>(PointerRow(*moved)));
        if (!bounds)
            Fail(PointerPage(*moved), "lacks the row that page " + std::to_string(PageNumber) + " points to");
        SetRow(MovedPage, PointerPage(*moved), *bounds);
        return true;
    }

    void SetRow(const TJetPage& page, std::uint32_t number, std::pair<std::size_t, std::size_t> bounds) {
        RowData = page.data() + bounds.first;
        RowSize = bounds.second - bounds.first;
        RowPageNumber = number;
        Located = false;
    }

    void ReadValue(std::size_t column, TJetField& value) {
        if (!Located) {
            LocateValues(Table, RowData, RowSize, Spans);
            Located = true;
        }
        const TJetColumn& c = Table.Columns.at(column);
        const TJetValueSpan& span = Spans[column];
        value.Kind = TJetValueKind::Null;
        if (c.Type == TJetType::Boolean && !c.Calculated) {
            value.Kind = TJetValueKind::Boolean;
            value.Int = span.Present ? 1 : 0;
            return;
        }
        if (!span.Present) return;
        const std::uint8_t* data = RowData + span.Offset;
        std::size_t size = span.Size;
        if (c.IsLong()) {
            LoadLongValue(File, data, size, LongValue);
            data = LongValue.data();
            size = LongValue.size();
        }
        if (c.Calculated) {
            // A calculated value without bytes has no value.
            if (size < CalculatedHeader) return;
            std::size_t inner = Get32(data + CalculatedHeader - 4);
            if (inner > size - CalculatedHeader) throw EError("damaged calculated value of column " + c.Name);
            if (inner == 0) return;
            data += CalculatedHeader;
            size = inner;
        }
        DecodeField(c, data, size, CodePage, value);
    }
};

TJetTableReader::TJetTableReader(std::unique_ptr<TJetPageFile> file, TJetTable table, TJetCodePage* codePage)
    : FImpl(std::make_unique<TImpl>(std::move(file), std::move(table), codePage)) {
    TImpl& m = *FImpl;
    try {
        m.Def = DescribeTable(m.Table);
    } catch (const EError& e) {
        m.Fail(m.Table.TdefPage, e.what());
    }
    try {
        m.Pages = UsageMapPages(m.File, m.Table.UsedMap);
    } catch (const EError& e) {
        m.Fail(PointerPage(m.Table.UsedMap), e.what());
    }
}

TJetTableReader::~TJetTableReader() = default;

const TJetTableDef& TJetTableReader::Def() const {
    return FImpl->Def;
}

bool TJetTableReader::Next() {
    TImpl& m = *FImpl;
    while (!m.Done) {
        if (m.Row < m.Rows) {
            bool found = false;
            if (!m.Salvaged([&] { found = m.LocateRow(m.Row++); }) || !found) continue;
            ++m.RowsRead;
            return true;
        }
        if (m.NextPageOfTable()) continue;
        m.Done = true;
        // A page left out of the map, or a live row marked deleted, shows here. Access does not
        // always count a row it adds at once: more rows than counted can be right.
        if (m.RowsRead < m.Table.RowCount)
            m.Salvaged([&] {
                m.Fail(m.Table.TdefPage, "the table definition counts " + std::to_string(m.Table.RowCount) +
                                             " rows, its data pages hold " + std::to_string(m.RowsRead));
            });
    }
    return false;
}

void TJetTableReader::Read(std::size_t column, TJetField& value) {
    try {
        FImpl->ReadValue(column, value);
    } catch (const EError& e) {
        FImpl->Fail(FImpl->RowPageNumber, e.what());
    }
}

void TJetTableReader::PassOverDamage(std::vector<std::string>& skipped) {
    FImpl->Skipped = &skipped;
}

bool TJetTableReader::Next(std::vector<TJetField>& row) {
    if (!Next()) return false;
    row.resize(FImpl->Table.Columns.size());
    for (std::size_t i = 0; i < row.size(); ++i) Read(i, row[i]);
    return true;
}
