#include "platform/dal/UUniQuery.h"

#include <cctype>

#include "platform/os/UTextUtil.h"

namespace {

// Bytes of UTF-8 sequences count as letters, so column names such as Größe make parameter names.
bool IsNameStart(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}
bool IsNameChar(char c) {
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

}  // namespace

size_t SkipSqlLiteral(const std::string& sql, size_t i) {
    char c = sql[i];
    auto skipTo = [&](const std::string& close, size_t from) {
        size_t end = sql.find(close, from);
        return end == std::string::npos ? sql.size() : end + close.size();
    };
    if (c == '\'' || c == '"' || c == '`') {
        // A doubled quote stays inside the text.
        size_t j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == c) {
                if (j + 1 < sql.size() && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return sql.size();
    }
    if (c == '[') return skipTo("]", i + 1);
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') return skipTo("\n", i + 2);
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') return skipTo("*/", i + 2);
    return i;
}

std::string ReplaceParamMarkers(const std::string& sql, std::vector<std::string>& names) {
    names.clear();
    std::string out;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        size_t skipped = SkipSqlLiteral(sql, i);
        if (skipped != i) {
            out.append(sql, i, skipped - i);
            i = skipped;
            continue;
        }
        bool afterColon = i > 0 && sql[i - 1] == ':';
        if (sql[i] == ':' && !afterColon && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
            size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j])) ++j;
            names.push_back(sql.substr(i + 1, j - i - 1));
            out += '?';
            i = j;
            continue;
        }
        out += sql[i++];
    }
    return out;
}

// ---- TUniParam ----

void TUniParam::SetType(TFieldType t) {
    if (DataType == TFieldType::ftUnknown) DataType = t;
}

// Texts are copied into the value's own storage, so a parameter set row after row keeps its room.
void TUniParam::SetAsString(const std::string& v) {
    SetType(TFieldType::ftString);
    SetData(TDalValueKind::Text, v);
}

void TUniParam::SetAsWideString(const std::string& v) {
    DataType = TFieldType::ftWideString;
    SetData(TDalValueKind::Text, v);
}

void TUniParam::SetAsInteger(int64_t v) {
    SetType(TFieldType::ftLargeint);
    Value.SetInteger(v);
}

void TUniParam::SetAsFloat(double v) {
    SetType(TFieldType::ftFloat);
    Value.SetDouble(v);
}

void TUniParam::SetAsDateTime(const TDalDateTime& v) {
    SetType(TFieldType::ftDateTime);
    Value.SetDateTime(v);
}

void TUniParam::SetAsBytes(const std::string& v) {
    SetType(TFieldType::ftVarBytes);
    SetData(TDalValueKind::Bytes, v);
}

void TUniParam::SetAsDecimal(const std::string& v) {
    SetType(TFieldType::ftFMTBcd);
    SetData(TDalValueKind::Decimal, v);
}

void TUniParam::SetData(TDalValueKind kind, const std::string& v) {
    Value.Kind = kind;
    Value.Data.assign(v);
}

// ---- TUniQuery ----

TUniQuery::~TUniQuery() {
    ReleaseSession();
}

void TUniQuery::ReleaseSession() {
    Close();
    UnPrepare();
}

void TUniQuery::SetSQL(const std::string& sql) {
    Close();
    UnPrepare();
    FSQL = sql;
    std::vector<std::string> markers;  // the parameter name of each marker, in text order
    FProviderSQL = ParamCheck ? ReplaceParamMarkers(sql, markers) : sql;
    std::vector<TUniParam> params;
    FMarkerParam.clear();
    for (const auto& name : markers) {
        size_t at = 0;
        while (at < params.size() && !SameText(params[at].Name, name)) ++at;
        if (at == params.size()) {
            TUniParam* old = FindParam(name);
            params.push_back(old ? *old : TUniParam());
            params.back().Name = name;
        }
        FMarkerParam.push_back(at);
    }
    FParams = std::move(params);
    FMarkerParams = FParams.size();
}

TUniParam* TUniQuery::FindParam(const std::string& name) {
    for (auto& p : FParams)
        if (SameText(p.Name, name)) return &p;
    return nullptr;
}

TUniParam& TUniQuery::ParamByName(const std::string& name) {
    if (TUniParam* p = FindParam(name)) return *p;
    throw EUniError("Parameter '" + name + "' not found");
}

TDalSession& TUniQuery::Session() {
    if (!Connection()) throw EUniError("Connection is not defined");
    return Connection()->Session();
}

void TUniQuery::Prepare() {
    if (FPrepared) return;
    auto statement = Session().CreateStatement();
    statement->Prepare(FProviderSQL);
    for (const auto& name : statement->ParameterNames())
        if (!FindParam(name)) FParams.emplace_back().Name = name;
    FStatement = std::move(statement);
    FPrepared = true;
}

void TUniQuery::UnPrepare() {
    TUniDataSet::Close();
    FStatement.reset();
    FPrepared = false;
}

// The markers' values, then the named parameters that were given a value (this runs for every
// executed row, so the list keeps its room).
const std::vector<const TDalParam*>& TUniQuery::ExecuteParams() {
    FExecuteParams.clear();
    for (size_t at : FMarkerParam) FExecuteParams.push_back(&FParams[at]);
    for (size_t i = FMarkerParams; i < FParams.size(); ++i)
        if (!FParams[i].IsNull() || FParams[i].DataType != TFieldType::ftUnknown)
            FExecuteParams.push_back(&FParams[i]);
    return FExecuteParams;
}

void TUniQuery::Execute() {
    TUniDataSet::Close();
    FRecordCount = -1;
    FRowsAffected = -1;
    bool wasPrepared = FPrepared;
    Prepare();
    // An unprepared query prepares for this run only.
    FPrepared = wasPrepared;
    auto cursor = FStatement->Execute(ExecuteParams());
    FRowsAffected = FStatement->RowsAffected();
    if (cursor) OpenCursor(std::move(cursor));
    if (!FPrepared && !Active()) FStatement.reset();
}

std::vector<std::optional<EUniError>> TUniQuery::ExecuteRows(
    const std::vector<std::vector<TUniParam>>& rows) {
    TUniDataSet::Close();
    FRowsAffected = -1;
    Prepare();
    FExecuteSets.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        FExecuteSets[r].clear();
        for (size_t at : FMarkerParam) FExecuteSets[r].push_back(&rows[r].at(at));
    }
    auto results = FStatement->ExecuteSets(FExecuteSets);
    FRowsAffected = FStatement->SetsRowsAffected();
    return results;
}

void TUniQuery::Open() {
    Execute();
    if (!Active()) throw EUniError("Query does not return rows");
}

void TUniQuery::Close() {
    TUniDataSet::Close();
    FRecordCount = -1;
    if (!FPrepared) FStatement.reset();
}

int64_t TUniQuery::RecordCount() {
    if (!Active()) return 0;
    if (!QueryRecCount) return RowsSeen();
    if (FRecordCount < 0) {
        auto statement = Session().CreateStatement();
        std::string inner = Trim(FProviderSQL);
        while (!inner.empty() && inner.back() == ';') inner = Trim(inner.substr(0, inner.size() - 1));
        std::string sql = "select count(*) from (";
        sql.append(inner).append(") mg_count");
        statement->Prepare(sql);
        auto cursor = statement->Execute(ExecuteParams());
        std::vector<TDalRow> rows(1, TDalRow(1));
        if (!cursor || cursor->FetchBlock(rows, 1) != 1 || rows[0][0].Kind != TDalValueKind::Integer)
            throw EUniError("Cannot access field 'count(*)' as type Integer");
        FRecordCount = rows[0][0].Int;
    }
    return FRecordCount;
}
