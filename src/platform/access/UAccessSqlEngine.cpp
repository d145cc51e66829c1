#include "platform/access/UAccessSqlEngine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/access/UJetFunctions.h"
#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlCollation.h"
#include "platform/os/UTextUtil.h"

namespace {

using enum TFieldType;

const char* AffinityWord(TFieldType t) {
    switch (t) {
        case ftBoolean:
        case ftByte:
        case ftSmallint:
        case ftInteger:
        case ftAutoInc:
        case ftLargeint:
            return "INT";
        case ftSingle:
        case ftFloat:
        case ftCurrency:
        case ftFMTBcd:
        case ftBCD:
            return "REAL";
        case ftBlob:
        case ftVarBytes:
        case ftBytes:
            return "BLOB";
        default:
            return "TEXT";
    }
}

struct TVTab : sqlite3_vtab {
    TAccessFile* File = nullptr;
    std::string Table;
    std::vector<bool> Booleans;  // per column: Yes/No
    std::vector<bool> Texts;     // per column: compared as text in the "jet" collation
};

// The inner side of a join is scanned once per outer row. From its second scan on, a cursor keeps
// the rows in memory (up to CacheLimit bytes), so that later scans do not decode the file again;
// a single scan, the row path of a conversion, always streams. A scan for "column = value" that
// comes again builds a hash index on the cached rows, so that a join costs one pass over each side.
// Only the columns the statement uses are kept.
constexpr size_t CacheLimit = 256 << 20;

// Equal values as SQLite compares them in the "jet" collation get equal keys: numbers (also texts
// that are numbers) by value, texts without regard to case. Keys may join values SQLite tells
// apart; SQLite checks every row it is given again.
std::string NumberKey(double d) {
    if (d == 0) d = 0;  // -0 and 0 are one key
    std::string key(1 + sizeof d, 'n');
    std::memcpy(&key[1], &d, sizeof d);
    return key;
}

std::string TextKey(const std::string& text) {
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size() &&
        !std::isspace(static_cast<unsigned char>(text[0])))
        return NumberKey(d);
    return "t" + JetLower(text);
}

std::string KeyOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return NumberKey(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return TextKey(reinterpret_cast<const char*>(sqlite3_value_text(v)));
        case SQLITE_BLOB:
            return "b" + std::string(static_cast<const char*>(sqlite3_value_blob(v)),
                                     static_cast<size_t>(sqlite3_value_bytes(v)));
        default:
            return "";
    }
}

// The key of a stored value as Column() shows it to SQLite; empty for Null, which equals nothing.
std::string KeyOf(const TDalValue& v, bool boolean) {
    switch (v.Kind) {
        case TDalValueKind::Null:
            return "";
        case TDalValueKind::Integer:
            return NumberKey(static_cast<double>(boolean && v.Int ? -1 : v.Int));
        case TDalValueKind::Double:
            return NumberKey(v.Dbl);
        case TDalValueKind::Decimal:
            return NumberKey(std::strtod(v.Data.c_str(), nullptr));
        case TDalValueKind::DateTime:
            return TextKey(v.DateTime.Fraction ? DalTimeStampText(v.DateTime) : DalDateTimeText(v.DateTime));
        case TDalValueKind::Text:
            return TextKey(v.Data);
        case TDalValueKind::Bytes:
            return "b" + v.Data;
    }
    return "";
}

// Decimals travel as REAL while that is exact (15 significant digits), so that they sort and
// compare as numbers; longer ones as text.
bool DecimalFitsReal(const std::string& text) {
    size_t digits = 0;
    for (char c : text) digits += c >= '0' && c <= '9';
    return digits <= 15;
}

// A value as a range index orders it, in the class SQLite compares it in: numbers, or texts in the "jet"
// collation; None for Null, bytes and decimals that travel as text.
enum class TRangeClass { None, Number, Text };

TRangeClass RangeClassOf(const TDalValue& v) {
    switch (v.Kind) {
        case TDalValueKind::Integer:
        case TDalValueKind::Double:
            return TRangeClass::Number;
        case TDalValueKind::Decimal:
            return DecimalFitsReal(v.Data) ? TRangeClass::Number : TRangeClass::None;
        case TDalValueKind::DateTime:
        case TDalValueKind::Text:
            return TRangeClass::Text;
        default:
            return TRangeClass::None;
    }
}

TRangeClass RangeClassOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return TRangeClass::Number;
        case SQLITE_TEXT:
            return TRangeClass::Text;
        default:
            return TRangeClass::None;
    }
}

// The rows of one column in order, for bounds (<, <=, >, >=, BETWEEN). Rows whose value is Null are
// left out: no bound holds for them.
struct TRangeIndex {
    TRangeClass Class = TRangeClass::None;
    std::vector<uint32_t> Rows;
    std::vector<double> Numbers;     // per position, for a Number index
    std::vector<std::string> Texts;  // per position, for a Text index

    // Builds the index on the cached rows; false when the column mixes classes or it would not fit.
    bool Build(const std::vector<TDalRow>& cache, size_t slot, bool boolean, size_t budget) {
        std::vector<std::pair<uint32_t, const TDalValue*>> present;
        for (size_t r = 0; r < cache.size(); ++r) {
            const TDalValue& v = cache[r][slot];
            if (v.Kind == TDalValueKind::Null) continue;
            TRangeClass c = RangeClassOf(v);
            if (c == TRangeClass::None || (Class != TRangeClass::None && c != Class)) return false;
            Class = c;
            present.emplace_back(static_cast<uint32_t>(r), &v);
        }
        size_t bytes =
            present.size() *
            (sizeof(uint32_t) + (Class == TRangeClass::Number ? sizeof(double) : sizeof(std::string)));
        for (const auto& p : present) bytes += Class == TRangeClass::Text ? p.second->Data.size() + 20 : 0;
        if (bytes > budget) return false;
        if (Class == TRangeClass::Number)
            Sort(
                present, Numbers, [&](const TDalValue& v) { return NumberOf(v, boolean); },
                [](double a, double b) { return a < b; });
        else
            Sort(present, Texts, TextOf,
                 [](const std::string& a, const std::string& b) { return JetCompareText(a, b) < 0; });
        return true;
    }

    // Positions [first, last) of the rows within the bounds, taken inclusive so that no row SQLite
    // wants is missed; false when a bound is of another class than the column.
    bool Find(sqlite3_value* lower, sqlite3_value* upper, size_t& first, size_t& last) const {
        if ((lower && RangeClassOf(lower) != Class) || (upper && RangeClassOf(upper) != Class)) return false;
        first = 0, last = Rows.size();
        if (Class == TRangeClass::Number) {
            if (lower)
                first = static_cast<size_t>(
                    std::lower_bound(Numbers.begin(), Numbers.end(), sqlite3_value_double(lower)) -
                    Numbers.begin());
            if (upper)
                last = static_cast<size_t>(
                    std::upper_bound(Numbers.begin(), Numbers.end(), sqlite3_value_double(upper)) -
                    Numbers.begin());
        } else {
            auto less = [](const std::string& a, const std::string& b) { return JetCompareText(a, b) < 0; };
            if (lower)
                first = static_cast<size_t>(
                    std::lower_bound(Texts.begin(), Texts.end(), ValueText(lower), less) - Texts.begin());
            if (upper)
                last = static_cast<size_t>(
                    std::upper_bound(Texts.begin(), Texts.end(), ValueText(upper), less) - Texts.begin());
        }
        last = std::max(first, last);
        return true;
    }

  private:
    static double NumberOf(const TDalValue& v, bool boolean) {
        switch (v.Kind) {
            case TDalValueKind::Integer:
                return static_cast<double>(boolean && v.Int ? -1 : v.Int);
            case TDalValueKind::Double:
                return v.Dbl;
            default:
                return std::strtod(v.Data.c_str(), nullptr);
        }
    }
    static std::string TextOf(const TDalValue& v) {
        if (v.Kind != TDalValueKind::DateTime) return v.Data;
        return v.DateTime.Fraction ? DalTimeStampText(v.DateTime) : DalDateTimeText(v.DateTime);
    }
    static std::string ValueText(sqlite3_value* v) {
        return {reinterpret_cast<const char*>(sqlite3_value_text(v)),
                static_cast<size_t>(sqlite3_value_bytes(v))};
    }
    template <typename K, typename KeyOf, typename Less>
    void Sort(const std::vector<std::pair<uint32_t, const TDalValue*>>& present, std::vector<K>& keys,
              KeyOf keyOf, Less less) {
        std::vector<std::pair<K, uint32_t>> pairs;
        pairs.reserve(present.size());
        for (const auto& [row, value] : present) pairs.emplace_back(keyOf(*value), row);
        std::stable_sort(pairs.begin(), pairs.end(),
                         [&](const auto& a, const auto& b) { return less(a.first, b.first); });
        for (auto& [key, row] : pairs) {
            keys.push_back(std::move(key));
            Rows.push_back(row);
        }
    }
};

struct TVCursor : sqlite3_vtab_cursor {
    std::unique_ptr<TAccessTableReader> Reader;
    TDalValue Value;
    bool Eof = true;
    sqlite3_int64 RowId = 0;
    std::string Text;
    int Scans = 0;
    bool Caching = false;
    bool Cached = false;
    std::vector<TDalRow> Cache;  // the used columns of each row, in Slots order
    size_t CacheBytes = 0;
    std::vector<int> Slots;  // per column: its place in a cached row, -1 when not used
    // The hash index on one column, and the rows of the current lookup.
    int IndexColumn = -1;
    int LookupScans = 0;
    bool TooBig = false;
    // Key -> first row with it; rows of one key are chained through Next, in file order.
    std::unordered_map<std::string, std::pair<uint32_t, uint32_t>> Index;  // first and last row
    std::vector<uint32_t> NextRow;
    static constexpr uint32_t NoRow = UINT32_MAX;
    bool Lookup = false;     // the current scan is a lookup
    uint32_t Match = NoRow;  // its next row
    // The range index on one column, and the positions of the current range scan.
    int RangeColumn = -1;
    bool RangeUnusable = false;
    TRangeIndex Range;
    bool Ranged = false;
    size_t RangeNext = 0, RangeEnd = 0;

    const TDalValue& CurrentValue(int i) {
        static const TDalValue null;
        if (Caching || Cached) {
            int slot = Slots[static_cast<size_t>(i)];
            return slot < 0 ? null : Cache[static_cast<size_t>(RowId - 1)][static_cast<size_t>(slot)];
        }
        Reader->Read(static_cast<size_t>(i), Value);
        return Value;
    }

    // colUsed as SQLite gives it: bit 63 stands for every column from 63 on.
    void UseColumns(size_t columns, const char* colUsed) {
        if (!Slots.empty()) return;
        unsigned long long used = colUsed ? std::strtoull(colUsed, nullptr, 10) : ~0ULL;
        int next = 0;
        for (size_t i = 0; i < columns; ++i)
            Slots.push_back((used >> std::min<size_t>(i, 63)) & 1 ? next++ : -1);
    }

    void KeepRow() {
        TDalRow row;
        CacheBytes += sizeof(TDalRow);
        for (size_t i = 0; i < Slots.size(); ++i) {
            if (Slots[i] < 0) continue;
            Reader->Read(i, row.emplace_back());
            CacheBytes += sizeof(TDalValue) + row.back().Data.size();
        }
        Cache.push_back(std::move(row));
        if (CacheBytes > CacheLimit) StopCaching();
    }

    void StopCaching() {
        // The rows read so far stay valid for this scan only through the reader.
        Caching = false;
        Cache.clear();
        Cache.shrink_to_fit();
        CacheBytes = 0;
    }

    // Reads the whole table into the cache; false when it does not fit.
    bool LoadAll(TVTab& vtab) {
        if (Cached) return true;
        StopCaching();
        Reader = vtab.File->OpenTable(vtab.Table);
        Caching = true;
        while (Caching && Reader->Next()) KeepRow();
        Cached = Caching;
        Caching = false;
        Reader.reset();
        return Cached;
    }

    void BuildIndex(const std::vector<bool>& booleans, int column) {
        Index.clear();
        Index.reserve(Cache.size());
        NextRow.assign(Cache.size(), NoRow);
        auto c = static_cast<size_t>(column);
        for (size_t r = 0; r < Cache.size(); ++r) {
            std::string key = KeyOf(Cache[r][static_cast<size_t>(Slots[c])], booleans[c]);
            if (key.empty()) continue;
            auto [it, added] =
                Index.try_emplace(std::move(key), static_cast<uint32_t>(r), static_cast<uint32_t>(r));
            if (!added) it->second.second = NextRow[it->second.second] = static_cast<uint32_t>(r);
        }
        IndexColumn = column;
    }
};

int Fail(sqlite3_vtab* vtab, const std::string& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
    return SQLITE_ERROR;
}

std::string QuoteIdent(const std::string& name) {
    std::string quoted = "\"";
    quoted += ReplaceAll(name, "\"", "\"\"");
    quoted += '"';
    return quoted;
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* file = static_cast<TAccessFile*>(aux);
    if (argc < 4) return SQLITE_ERROR;
    std::string table = argv[3];
    if (table.size() >= 2 && table.front() == '\'')
        table = ReplaceAll(table.substr(1, table.size() - 2), "''", "'");
    try {
        const TAccessTableDef& def = file->TableDef(table);
        std::string ddl = "create table x(";
        for (size_t i = 0; i < def.Columns.size(); ++i) {
            const TDalFieldDesc& desc = def.Columns[i].Desc;
            ddl.append(i ? ", " : "")
                .append(QuoteIdent(def.Columns[i].Name))
                .append(" ")
                .append(FieldDeclType(desc));
            // Text compares, groups and sorts as in Access.
            if (std::string(AffinityWord(desc.DataType)) == "TEXT") ddl.append(" COLLATE jet");
        }
        ddl += ")";
        int rc = sqlite3_declare_vtab(db, ddl.c_str());
        if (rc != SQLITE_OK) return rc;
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    auto* vtab = new TVTab();
    vtab->File = file;
    vtab->Table = table;
    for (const auto& c : file->TableDef(table).Columns) {
        vtab->Booleans.push_back(c.Desc.DataType == ftBoolean);
        vtab->Texts.push_back(std::string(AffinityWord(c.Desc.DataType)) == "TEXT");
    }
    *out = vtab;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab) {
    delete static_cast<TVTab*>(vtab);
    return SQLITE_OK;
}

// idxNum: the column + 1 of a lookup, with these flags for a range; none for an equality.
constexpr int RangeLower = 1 << 16, RangeUpper = 1 << 17, ColumnMask = 0xFFFF;

bool IsLowerBound(unsigned char op) {
    return op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_GE;
}
bool IsUpperBound(unsigned char op) {
    return op == SQLITE_INDEX_CONSTRAINT_LT || op == SQLITE_INDEX_CONSTRAINT_LE;
}

// Bounds on one column are offered as a range; text bounds only in the "jet" collation the index sorts by.
void OfferRange(const TVTab& vtab, sqlite3_index_info* info) {
    int column = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.iColumn < 0 || c.iColumn >= ColumnMask ||
            !(IsLowerBound(c.op) || IsUpperBound(c.op)))
            continue;
        if (vtab.Texts[static_cast<size_t>(c.iColumn)] && !SameText(sqlite3_vtab_collation(info, i), "jet"))
            continue;
        if (column >= 0 && c.iColumn != column) continue;
        int flag = IsLowerBound(c.op) ? RangeLower : RangeUpper;
        if (info->idxNum & flag) continue;
        column = c.iColumn;
        info->idxNum |= flag;
        info->aConstraintUsage[i].argvIndex = flag == RangeLower ? 1 : 2;
    }
    if (column < 0) return;
    bool both = (info->idxNum & RangeLower) && (info->idxNum & RangeUpper);
    if (!both)  // a lone upper bound is the first argument
        for (int i = 0; i < info->nConstraint; ++i)
            info->aConstraintUsage[i].argvIndex = std::min(info->aConstraintUsage[i].argvIndex, 1);
    info->idxNum |= column + 1;
    info->estimatedCost = both ? 1e5 : 3e5;
    info->estimatedRows = both ? 1000 : 10000;
}

// An equality on a column is offered as a lookup; SQLite still checks every row it is given.
int BestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
    info->estimatedCost = 1e6;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.iColumn < 0 || c.iColumn >= ColumnMask || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        info->aConstraintUsage[i].argvIndex = 1;
        info->idxNum = c.iColumn + 1;
        info->estimatedCost = 20;
        info->estimatedRows = 10;
        break;
    }
    if (info->idxNum == 0) OfferRange(*static_cast<TVTab*>(base), info);
    info->idxStr = sqlite3_mprintf("%llu", static_cast<unsigned long long>(info->colUsed));
    info->needToFreeIdxStr = 1;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new TVCursor();
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cur) {
    delete static_cast<TVCursor*>(cur);
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base) {
    auto* cur = static_cast<TVCursor*>(base);
    if (cur->Ranged) {
        cur->Eof = cur->RangeNext >= cur->RangeEnd;
        if (!cur->Eof) cur->RowId = static_cast<sqlite3_int64>(cur->Range.Rows[cur->RangeNext++]) + 1;
        return SQLITE_OK;
    }
    if (cur->Lookup) {
        cur->Eof = cur->Match == TVCursor::NoRow;
        if (!cur->Eof) {
            cur->RowId = static_cast<sqlite3_int64>(cur->Match) + 1;
            cur->Match = cur->NextRow[cur->Match];
        }
        return SQLITE_OK;
    }
    try {
        ++cur->RowId;
        if (cur->Cached) {
            cur->Eof = static_cast<size_t>(cur->RowId) > cur->Cache.size();
            return SQLITE_OK;
        }
        cur->Eof = !cur->Reader->Next();
        if (cur->Caching && cur->Eof) {
            cur->Caching = false;
            cur->Cached = true;
        } else if (cur->Caching) {
            cur->KeepRow();
        }
    } catch (const std::exception& e) {
        cur->Eof = true;
        return Fail(base->pVtab, e.what());
    }
    return SQLITE_OK;
}

// A lookup that comes again is answered from the index; the first one, and any on a table too big
// to keep, scans.
bool Lookup(TVCursor* cur, TVTab* vtab, int column, sqlite3_value* value) {
    if (cur->TooBig || cur->Slots[static_cast<size_t>(column)] < 0 || ++cur->LookupScans < 2) return false;
    if (cur->IndexColumn != column) {
        if (!cur->LoadAll(*vtab) || cur->Cache.size() >= TVCursor::NoRow) {
            cur->TooBig = true;
            return false;
        }
        cur->BuildIndex(vtab->Booleans, column);
    }
    auto it = cur->Index.find(KeyOf(value));
    cur->Match = it == cur->Index.end() ? TVCursor::NoRow : it->second.first;
    cur->Lookup = true;
    return true;
}

// A range scan that comes again is answered from the range index, as lookups are.
bool RangeLookup(TVCursor* cur, TVTab* vtab, int idxNum, int argc, sqlite3_value** argv) {
    int column = (idxNum & ColumnMask) - 1;
    auto slot = cur->Slots[static_cast<size_t>(column)];
    if (cur->TooBig || cur->RangeUnusable || slot < 0 || ++cur->LookupScans < 2) return false;
    if (cur->RangeColumn != column) {
        if (!cur->LoadAll(*vtab) || cur->Cache.size() >= TVCursor::NoRow) {
            cur->TooBig = true;
            return false;
        }
        cur->Range = TRangeIndex();
        cur->RangeUnusable = !cur->Range.Build(cur->Cache, static_cast<size_t>(slot),
                                               vtab->Booleans[static_cast<size_t>(column)],
                                               CacheLimit - std::min(CacheLimit, cur->CacheBytes));
        if (cur->RangeUnusable) return false;
        cur->RangeColumn = column;
    }
    sqlite3_value* lower = (idxNum & RangeLower) ? argv[0] : nullptr;
    sqlite3_value* upper = (idxNum & RangeUpper) ? argv[argc - 1] : nullptr;
    if (!cur->Range.Find(lower, upper, cur->RangeNext, cur->RangeEnd)) return false;
    cur->Ranged = true;
    return true;
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    auto* cur = static_cast<TVCursor*>(base);
    auto* vtab = static_cast<TVTab*>(base->pVtab);
    cur->RowId = 0;
    cur->UseColumns(vtab->Booleans.size(), idxStr);
    cur->Lookup = false;
    cur->Ranged = false;
    try {
        bool range = (idxNum & (RangeLower | RangeUpper)) != 0;
        if (range && RangeLookup(cur, vtab, idxNum, argc, argv)) return Next(base);
        if (!range && idxNum > 0 && argc == 1 && Lookup(cur, vtab, idxNum - 1, argv[0])) return Next(base);
    } catch (const std::exception& e) {
        cur->Eof = true;
        return Fail(base->pVtab, e.what());
    }
    if (cur->Cached) return Next(base);
    // A scan that stopped early (a LIMIT, an EXISTS) left an incomplete cache: start it again.
    if (++cur->Scans >= 2) {
        cur->StopCaching();
        cur->Caching = true;
    }
    try {
        cur->Reader.reset();
        cur->Reader = vtab->File->OpenTable(vtab->Table);
    } catch (const std::exception& e) {
        cur->Eof = true;
        return Fail(base->pVtab, e.what());
    }
    return Next(base);
}

int Eof(sqlite3_vtab_cursor* cur) {
    return static_cast<TVCursor*>(cur)->Eof;
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int i) {
    auto* cur = static_cast<TVCursor*>(base);
    const TDalValue* value = nullptr;
    try {
        value = &cur->CurrentValue(i);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        return SQLITE_ERROR;
    }
    bool boolean = static_cast<TVTab*>(base->pVtab)->Booleans[static_cast<size_t>(i)];
    TSqliteCell cell = SqliteCellOf(*value, boolean, cur->Text);
    auto size = static_cast<int>(cell.Text.size());
    switch (cell.Type) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            break;
        case SQLITE_INTEGER:
            sqlite3_result_int64(ctx, cell.Int);
            break;
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, cell.Dbl);
            break;
        case SQLITE_BLOB:
            sqlite3_result_blob(ctx, cell.Text.data(), size, SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_result_text(ctx, cell.Text.data(), size, SQLITE_TRANSIENT);
            break;
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* cur, sqlite3_int64* out) {
    *out = static_cast<TVCursor*>(cur)->RowId;
    return SQLITE_OK;
}

sqlite3_module Module() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = Connect;
    m.xConnect = Connect;
    m.xBestIndex = BestIndex;
    m.xDisconnect = Disconnect;
    m.xDestroy = Disconnect;
    m.xOpen = Open;
    m.xClose = Close;
    m.xFilter = Filter;
    m.xNext = Next;
    m.xEof = Eof;
    m.xColumn = Column;
    m.xRowid = RowId;
    return m;
}

const sqlite3_module AccessModule = Module();

}  // namespace

TSqliteCell SqliteCellOf(const TDalValue& v, bool boolean, std::string& scratch) {
    TSqliteCell cell;
    switch (v.Kind) {
        case TDalValueKind::Null:
            break;
        case TDalValueKind::Integer:
            cell.Type = SQLITE_INTEGER;
            cell.Int = boolean && v.Int ? -1 : v.Int;  // Jet's True is -1
            break;
        case TDalValueKind::Double:
            cell.Type = SQLITE_FLOAT;
            cell.Dbl = v.Dbl;
            break;
        case TDalValueKind::Decimal:
            if (DecimalFitsReal(v.Data)) {
                cell.Type = SQLITE_FLOAT;
                cell.Dbl = std::strtod(v.Data.c_str(), nullptr);
            } else {
                cell.Type = SQLITE_TEXT;
                cell.Text = v.Data;
            }
            break;
        case TDalValueKind::DateTime:
            // Only Date/Time Extended values have a fraction; the text keeps it.
            scratch = v.DateTime.Fraction ? DalTimeStampText(v.DateTime) : DalDateTimeText(v.DateTime);
            cell.Type = SQLITE_TEXT;
            cell.Text = scratch;
            break;
        case TDalValueKind::Text:
            cell.Type = SQLITE_TEXT;
            cell.Text = v.Data;
            break;
        case TDalValueKind::Bytes:
            cell.Type = SQLITE_BLOB;
            cell.Text = v.Data;
            break;
    }
    return cell;
}

void BindDecimalText(sqlite3_stmt* stmt, int index, const std::string& text) {
    if (DecimalFitsReal(text))
        sqlite3_bind_double(stmt, index, std::strtod(text.c_str(), nullptr));
    else
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindDalValue(sqlite3_stmt* stmt, int index, const TDalValue& v) {
    switch (v.Kind) {
        case TDalValueKind::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case TDalValueKind::Integer:
            sqlite3_bind_int64(stmt, index, v.Int);
            break;
        case TDalValueKind::Double:
            sqlite3_bind_double(stmt, index, v.Dbl);
            break;
        case TDalValueKind::Decimal:
            BindDecimalText(stmt, index, v.Data);
            break;
        case TDalValueKind::DateTime: {
            std::string s = DalDateTimeText(v.DateTime);
            sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case TDalValueKind::Text:
            sqlite3_bind_text(stmt, index, v.Data.data(), static_cast<int>(v.Data.size()), SQLITE_TRANSIENT);
            break;
        case TDalValueKind::Bytes:
            sqlite3_bind_blob(stmt, index, v.Data.data(), static_cast<int>(v.Data.size()), SQLITE_TRANSIENT);
            break;
    }
}

std::string FieldDeclType(const TDalFieldDesc& d) {
    std::string decl = std::string(AffinityWord(d.DataType)) + "_" + FieldTypeName(d.DataType);
    if (d.Precision > 0 || d.Scale > 0)
        decl.append("(")
            .append(std::to_string(d.Precision))
            .append(",")
            .append(std::to_string(d.Scale))
            .append(")");
    else if (d.Size > 0)
        decl.append("(").append(std::to_string(d.Size)).append(")");
    return decl;
}

bool ParseFieldDeclType(const char* declType, TDalFieldDesc& d) {
    if (!declType) return false;
    std::string s = declType;
    size_t us = s.find('_');
    if (us == std::string::npos) return false;
    size_t paren = s.find('(', us);
    TFieldType t =
        FieldTypeByName(s.substr(us + 1, paren == std::string::npos ? std::string::npos : paren - us - 1));
    if (t == ftUnknown) return false;
    d.DataType = t;
    if (paren != std::string::npos) {
        int a = 0, b = 0;
        int n = std::sscanf(s.c_str() + paren, "(%d,%d)", &a, &b);
        if (n == 2)
            d.Precision = a, d.Scale = b;
        else if (n == 1)
            d.Size = a;
    }
    return true;
}

TAccessSqlEngine::TAccessSqlEngine(TAccessFile& file) : FFile(file) {
    if (sqlite3_open_v2(":memory:", &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(FDb);
        throw EUniError("Cannot start the SQL engine for Access database " + file.Path());
    }
    sqlite3_create_module(FDb, "access", &AccessModule, &file);
    RegisterJetFunctions(FDb);
    for (const auto& name : file.TableNames()) {
        std::string sql = "create virtual table temp.";
        sql.append(QuoteIdent(name))
            .append(" using access('")
            .append(ReplaceAll(name, "'", "''"))
            .append("')");
        char* err = nullptr;
        // A table that cannot be described stays out; queries on it get its error.
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            FBrokenTables[name] = err ? err : sqlite3_errmsg(FDb);
        sqlite3_free(err);
    }
}

TAccessSqlEngine::~TAccessSqlEngine() {
    sqlite3_close_v2(FDb);
}

bool TAccessSqlEngine::TableColumns(const std::string& table, std::vector<std::string>& out) const {
    auto broken = FBrokenTables.find(table);
    if (broken != FBrokenTables.end()) throw EUniError(broken->second);
    const auto& names = FFile.TableNames();
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, table); }))
        return false;
    out.clear();
    for (const auto& c : FFile.TableDef(table).Columns) out.push_back(c.Name);
    return true;
}

std::vector<bool> TAccessSqlEngine::ExactColumns(const std::string& table) const {
    std::vector<bool> exact;
    for (const auto& c : FFile.TableDef(table).Columns)
        exact.push_back(c.Desc.DataType == ftCurrency || c.Desc.DataType == ftFMTBcd ||
                        c.Desc.DataType == ftBCD);
    return exact;
}

const TJetSavedQueries& TAccessSqlEngine::SavedQueries() const {
    if (!FSavedQueries) FSavedQueries = std::make_unique<TJetSavedQueries>(FFile);
    return *FSavedQueries;
}

std::string TAccessSqlEngine::SavedQuery(const std::string& name) const {
    const TJetSavedQuery* q = SavedQueries().Find(name);
    if (!q) return "";
    if (q->Sql.empty())
        throw EUniError("The saved query '" + q->Name + "' of Access database " + FFile.Path() + " is " +
                        (q->Kind == 3 ? "an " : "a ") + JetQueryKindName(q->Kind) +
                        " query: only select, union and crosstab queries can be read");
    return q->Sql;
}

void TAccessSqlEngine::CheckTablesOf(const std::string& sqliteError) const {
    const std::string prefix = "no such table: ";
    size_t at = sqliteError.find(prefix);
    if (at == std::string::npos) return;
    std::string table = sqliteError.substr(at + prefix.size());
    if (StartsWith(LowerCase(table), "temp.")) table = table.substr(5);
    auto it = FBrokenTables.find(table);
    if (it != FBrokenTables.end()) throw EUniError(it->second);
}
