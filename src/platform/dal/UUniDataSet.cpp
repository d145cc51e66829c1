#include "platform/dal/UUniDataSet.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/os/ULocaleSettings.h"
#include "platform/os/UTextUtil.h"

namespace {

const TDalValue NullValue;

bool ParseInt(const std::string& s, int64_t& out) {
    std::string t = Trim(s);
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty();
}

bool ParseDouble(const std::string& s, double& out) {
    std::string t = Trim(s);
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty();
}

}  // namespace

// ---- TUniField ----

const TDalValue& TUniField::Value() const {
    return FOwner.CurrentValue(FIndex);
}

std::string TUniField::AsString() const {
    return DalValueText(Value(), FDesc.DataType, FormatSettings().DecimalSeparator);
}

void TUniField::CannotAccess(const char* type) const {
    throw EUniError("Cannot access field '" + FDesc.Name + "' as type " + type);
}

int64_t TUniField::AsLargeInt() const {
    const TDalValue& v = Value();
    int64_t i = 0;
    double d = 0;
    switch (v.Kind) {
        case TDalValueKind::Null:
            return 0;
        case TDalValueKind::Integer:
            return v.Int;
        case TDalValueKind::Double:
            if (std::isfinite(v.Dbl) && std::fabs(v.Dbl) < 9.2e18)
                return static_cast<int64_t>(std::llround(v.Dbl));
            break;
        case TDalValueKind::Decimal:
        case TDalValueKind::Text:
            if (ParseInt(v.Data, i)) return i;
            if (ParseDouble(v.Data, d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(std::llround(d));
            break;
        default:
            break;
    }
    CannotAccess("LargeInt");
}

int TUniField::AsInteger() const {
    int64_t v = AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) CannotAccess("Integer");
    return static_cast<int>(v);
}

double TUniField::AsFloat() const {
    const TDalValue& v = Value();
    double d = 0;
    switch (v.Kind) {
        case TDalValueKind::Null:
            return 0;
        case TDalValueKind::Integer:
            return static_cast<double>(v.Int);
        case TDalValueKind::Double:
            return v.Dbl;
        case TDalValueKind::Decimal:
        case TDalValueKind::Text:
            if (ParseDouble(v.Data, d)) return d;
            break;
        default:
            break;
    }
    CannotAccess("Float");
}

bool TUniField::AsBoolean() const {
    const TDalValue& v = Value();
    switch (v.Kind) {
        case TDalValueKind::Null:
            return false;
        case TDalValueKind::Integer:
            return v.Int != 0;
        case TDalValueKind::Double:
            return v.Dbl != 0;
        case TDalValueKind::Decimal:
        case TDalValueKind::Text:
            if (SameText(Trim(v.Data), "true")) return true;
            if (SameText(Trim(v.Data), "false")) return false;
            return AsFloat() != 0;
        default:
            break;
    }
    CannotAccess("Boolean");
}

TDalDateTime TUniField::AsDateTime() const {
    const TDalValue& v = Value();
    if (v.Kind == TDalValueKind::Null) return {};
    if (v.Kind != TDalValueKind::DateTime) CannotAccess("DateTime");
    return v.DateTime;
}

const std::string& TUniField::AsBytes() const {
    const TDalValue& v = Value();
    if (v.Kind == TDalValueKind::Null) return NullValue.Data;
    if (v.Kind != TDalValueKind::Bytes && v.Kind != TDalValueKind::Text) CannotAccess("Bytes");
    return v.Data;
}

// ---- TUniDataSet ----

TUniDataSet::TUniDataSet(TUniConnection* connection) {
    SetConnection(connection);
}

TUniDataSet::~TUniDataSet() {
    SetConnection(nullptr);
}

void TUniDataSet::SetConnection(TUniConnection* connection) {
    ReleaseSession();
    if (FConnection) std::erase(FConnection->FDataSets, this);
    FConnection = connection;
    if (FConnection) FConnection->FDataSets.push_back(this);
}

void TUniDataSet::OpenCursor(std::unique_ptr<TDalCursor> cursor) {
    // Not the virtual Close: a query must keep the statement the new cursor reads from.
    TUniDataSet::Close();
    FCursor = std::move(cursor);
    const auto& descs = FCursor->Fields();
    for (size_t i = 0; i < descs.size(); ++i)
        FFields.push_back(std::make_unique<TUniField>(*this, descs[i], static_cast<int>(i)));
    FActive = true;
    FRecNo = 1;
    FetchNextBlock();
    FEof = FBlockCount == 0;
    FRowsSeen = FEof ? 0 : 1;
}

void TUniDataSet::FetchNextBlock() {
    FBlockPos = 0;
    FBlockCount = 0;
    if (FCursorDone) return;
    size_t want = static_cast<size_t>(FetchRows < 1 ? 1 : FetchRows);
    if (FBlock.size() < want) FBlock.resize(want);
    for (auto& row : FBlock) row.resize(FFields.size());
    FBlockCount = FCursor->FetchBlock(FBlock, want);
    if (FBlockCount == 0) FCursorDone = true;
}

void TUniDataSet::Next() {
    if (!FActive || FEof) return;
    if (++FBlockPos >= FBlockCount) FetchNextBlock();
    if (FBlockCount == 0) {
        FEof = true;
        return;
    }
    ++FRecNo;
    ++FRowsSeen;
}

void TUniDataSet::Close() {
    FCursor.reset();
    FFields.clear();
    FBlock.clear();
    FBlockCount = FBlockPos = 0;
    FCursorDone = false;
    FEof = true;
    FActive = false;
    FRecNo = FRowsSeen = 0;
}

const TDalValue& TUniDataSet::CurrentValue(int index) const {
    if (FEof || FBlockPos >= FBlockCount) return NullValue;
    return FBlock[FBlockPos][static_cast<size_t>(index)];
}

TUniField& TUniDataSet::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        throw EUniError("Field index out of range: " + std::to_string(index));
    return *FFields[static_cast<size_t>(index)];
}

TUniField* TUniDataSet::FindField(const std::string& name) {
    for (auto& f : FFields)
        if (SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TUniField& TUniDataSet::FieldByName(const std::string& name) {
    if (TUniField* f = FindField(name)) return *f;
    throw EUniError("Field '" + name + "' not found");
}

std::vector<std::string> TUniDataSet::FieldNames() const {
    std::vector<std::string> names;
    for (const auto& f : FFields) names.push_back(f->FieldName());
    return names;
}
