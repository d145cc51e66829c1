/*
 * Reads a statement's rows through one query that the script runner executes into, and turns each
 * field into text. Opening runs the statement, takes the field names, counts the rows and places
 * the reader on the first row. Next and GotoIndex only move forward, while Value and FilteredValue
 * read the current row. The count only feeds progress, so rows past it are still read, with one
 * warning.
 */
#include "read/UUniDBReader.h"

#include <climits>
#include <cstdio>
#include <fstream>

#include "base/ULogger.h"
#include "base/USettings.h"
#include "db/UDBObjectFactory.h"
#include "db/URttiUtil.h"
#include "platform/dal/UUniQuery.h"
#include "platform/dal/UUniScript.h"
#include "platform/os/UFolders.h"
#include "platform/os/UTextUtil.h"

namespace {

// Timestamp fractions are printed to microseconds, or to nanoseconds when those are not zero.
// Six digits, or nine where the value or the column (fractionDigits) needs them: a column's values
// keep one form, from which its format is detected.
std::string FractionText(int nanoseconds, int fractionDigits) {
    char buf[16];
    // Example: 123456000 ns prints "123456", and 123456789 prints "123456789"; in a column of
    // scale 9, 1000 ns prints "000001000".
    if (nanoseconds % 1000 != 0 || fractionDigits > 6)
        std::snprintf(buf, sizeof buf, "%09d", nanoseconds);
    else
        std::snprintf(buf, sizeof buf, "%06d", nanoseconds / 1000);
    return buf;
}

// The date and time forms are fixed: ":" between time parts whatever the locale.
std::string DateTimeText(const TDalDateTime& v, TFieldType type, int fractionDigits) {
    char buf[48];
    switch (type) {
        case TFieldType::ftDate:
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.Year, v.Month, v.Day);
            return buf;
        case TFieldType::ftTime:
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v.Hour, v.Minute, v.Second);
            return buf;
        case TFieldType::ftDateTime:
            return DalDateTimeText(v);
        default:  // ftTimeStamp, ftTimeStampOffset (the layer carries no zone)
            return DalDateTimeText(v) + "." + FractionText(v.Fraction, fractionDigits);
    }
}

// The null form of a timestamp, which the statement builder reads as NULL.
const char* const NullTimeStampText = "0000-00-00 00:00:00.0";

std::string EightDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.8d", n);
    return buf;
}

}  // namespace

std::unique_ptr<TUniDBReader> TDBConvertObjectFactory::CreateReader() const {
    std::unique_ptr<TUniDBReader> reader =
        GetDBType() == "DB2"
            ? CreateRoleObject<TUniDBReader>(FConnection->ProviderName, "Reader", "TUniDBReader")
            : std::make_unique<TUniDBReader>();
    reader->SetConnection(FConnection);
    reader->SetFetchRows(ReaderFetchRows());
    return reader;
}

TUniDBReader::TUniDBReader()
    : FQuery(std::make_unique<TUniQuery>()), FScript(std::make_unique<TUniScript>()) {
    FQuery->TrimFixedChar = false;
    FQuery->UniDirectional = true;
    FQuery->FetchRows = FFetchRows;
    FQuery->QueryRecCount = true;
    // The script runs its statements into FQuery, so after Execute the result is read from
    // FQuery's fields.
    FScript->DataSet = FQuery.get();
    FScript->OnError = [](const EError& error, const std::string& statement, TErrorAction&) {
        TLog::GetLogger().Debug("Script Error: " + statement + "\r\n" + error.what());
        TLog::GetLogger("cmdline").Error("Run sql error: " + statement + "\r\n" + error.what());
    };
}

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TUniConnection* connection) {
    FConnection = connection;
    FQuery->SetConnection(connection);
    FScript->SetConnection(connection);
    FQuery->SpecificOptions["FetchAll"] = "False";
    FQuery->QueryRecCount = true;
    // The helper is chosen by provider name and is used by CountTotalRows and OpenFirst, so a
    // connection must be set before either of them.
    FHelper = TDBObjectFactory::CreateDBHelper(connection->ProviderName);
}

void TUniDBReader::SetFetchRows(int n) {
    FFetchRows = n;
    FQuery->FetchRows = n;
}

void TUniDBReader::RenewQuery() {
    FQuery->Close();
    auto query = std::make_unique<TUniQuery>(FConnection);
    query->TrimFixedChar = false;
    query->FetchRows = FFetchRows;
    query->QueryRecCount = FQuery->QueryRecCount;
    query->SpecificOptions["FetchAll"] = "False";
    // The assignment destroys the old query, so the script's DataSet must point at the new one
    // before the next Execute.
    FQuery = std::move(query);
    FScript->DataSet = FQuery.get();
}

void TUniDBReader::FillFieldNames() {
    // Names are taken once and kept until Close, so a reopening reuses the names of the first
    // result.
    if (FFieldNames.empty()) FFieldNames = FQuery->FieldNames();
}

void TUniDBReader::Open() {
    TLog::GetLogger().Debug("TUniDBReader.Open");
    TLog::GetLogger().Debug(Sql);
    RenewQuery();
    // A script with declarations needs a scrollable result.
    FQuery->UniDirectional = LowerCase(Sql).find("declare ") == std::string::npos;
    FScript->SQL = Sql;
    FScript->Execute();
    // Names come before the warning, which reads FieldName, and the row count comes before
    // FRowIndex is set to the first row.
    FillFieldNames();
    WarnOfAttachments();
    CountTotalRows();
    FRowIndex = 1;
    FWarnedPastCount = false;
}

void TUniDBReader::WarnOfAttachments() {
    if (FWarnedOfAttachments) return;
    FWarnedOfAttachments = true;
    for (int i = 0; i < FQuery->FieldCount(); ++i) {
        if (!FQuery->Fields(i).Attachment()) continue;
        std::string warning = "TUniDBReader.Open: column " + FieldName(i) +
                              " holds attachments; their file names are read, not the files";
        TLog::GetLogger().Log(TLogLevel::Warn, warning);
        // An unattended run's log file must show it too: the files are not in the destination.
        TLog::GetLogger("cmdline").Log(TLogLevel::Warn, warning);
    }
}

void TUniDBReader::OpenFirst(int n) {
    if (SourceKind == "Query") {
        Open();
        return;
    }
    // Replaces Sql with the helper's first-rows form, so a later Open runs the limited statement.
    Sql = FHelper->GetFirstRowsSql(Sql, n);
    TLog::GetLogger().Debug("TUniDBReader.OpenFirst");
    TLog::GetLogger().Debug(Sql);
    FQuery->Close();
    FQuery->UniDirectional = true;
    FQuery->SetSQL(Sql);
    try {
        FQuery->Execute();
    } catch (const EError& e) {
        // The Access engine may fail a first execution with this text; once more succeeds.
        if (Trim(e.what()) != "Invalid expression") throw;
        FQuery->Execute();
    }
    FillFieldNames();
    CountTotalRows();
    FWarnedPastCount = false;
}

void TUniDBReader::Close() {
    FQuery->Close();
    FFieldNames.clear();
    FTotalRowCount = 0;
}

void TUniDBReader::CountTotalRows() {
    // The driver's record count is used when the helper allows it for this connection and
    // statement; if reading it throws, the count statement runs instead.
    if (FHelper->CanUseRecordCount(*FConnection, Sql)) {
        try {
            SetTotalRowCount(FQuery->RecordCount());
            return;
        } catch (const EError&) {
        }
    }
    RunCountStatement();
}

void TUniDBReader::SetTotalRowCount(int64_t count) {
    FTotalRowCount = count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

void TUniDBReader::RunCountStatement() {
    // Example: "select x from t" becomes "select count(1) from (select x from t) a".
    std::string statement = "select count(1) from (" + Sql + ") a";
    try {
        TUniQuery count(FConnection);
        count.SetSQL(statement);
        count.Open();
        SetTotalRowCount(count.Fields(0).AsLargeInt());
    } catch (const EError& e) {
        TLog::GetLogger().Debug("count query error: " + statement + "\r\n" + e.what());
        // -1 marks a failed count, and Next then stops comparing the row index against it.
        FTotalRowCount = -1;
    }
}

void TUniDBReader::GotoIndex(int index) {
    TLog::GetLogger().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
                            ", self index: " + std::to_string(FRowIndex) +
                            ", RecNo: " + std::to_string(FQuery->RecNo()));
    // A request for row 1 while the reader is elsewhere first fails on an inactive or finished
    // query; otherwise the loop below does not move, since it only goes forward.
    if (index == 1 && FRowIndex != 1) {
        if (!FQuery->Active()) throw EError("Query is not active");
        if (FQuery->Eof()) throw EError("Query is end");
    }
    while (FRowIndex < index && HasNext()) Next();
}

bool TUniDBReader::HasNext() {
    // True while the query has a current row; it turns false only after Next moves past the last
    // row.
    return !FQuery->Eof();
}

void TUniDBReader::Next() {
    // The index moves before the query, so after the last row RowIndex is one more than the number
    // of rows.
    ++FRowIndex;
    FQuery->Next();
    // Warns once per open, only when a count exists, the index has passed it and a row is really
    // there.
    if (!FWarnedPastCount && FTotalRowCount >= 0 && FRowIndex > FTotalRowCount && !FQuery->Eof()) {
        FWarnedPastCount = true;
        TLog::GetLogger().Log(TLogLevel::Warn, "TUniDBReader.Next: more rows than the " +
                                                   std::to_string(FTotalRowCount) + " counted; reading on");
    }
}

std::string TUniDBReader::FieldName(int i) const {
    return FQuery->Fields(i).FieldName();
}

std::string TUniDBReader::FieldText(const TUniField& field) const {
    TFieldType type = field.DataType();
    if (type == TFieldType::ftBytes || type == TFieldType::ftVarBytes) return BytesToHex(field.AsBytes());
    if (IsDateTimeType(type) && ReadDateTimeAsText()) {
        bool stamp = type == TFieldType::ftTimeStamp || type == TFieldType::ftTimeStampOffset;
        if (field.IsNull()) return stamp ? NullTimeStampText : "";
        if (field.Value().Kind == TDalValueKind::DateTime)
            return DateTimeText(field.Value().DateTime, type, field.Scale());
    }
    return field.AsString();
}

std::string TUniDBReader::Value(int i) const {
    return FieldText(FQuery->Fields(i));
}

bool TUniDBReader::IsNull(int i) const {
    return FQuery->Fields(i).IsNull();
}

std::string TUniDBReader::FilteredValue(int i) const {
    const TUniField& field = FQuery->Fields(i);
    // ftVarBytes counts as a large-object type here, but its value stays inline as hex.
    if (LobUnload && IsLobType(field.DataType()) && field.DataType() != TFieldType::ftVarBytes)
        return UnloadLob(field);
    return FieldText(field);
}

std::string TUniDBReader::UnloadLob(const TUniField& field) const {
    int perFolder = LobUnload->FolderFileCount < 1 ? 1 : LobUnload->FolderFileCount;
    // Rows are grouped into folders by FRowIndex / perFolder. With 1000 per folder, row 2345 goes
    // to folder 00000002 as file 00002345.<field>.blob.
    std::string folder = LobUnload->FolderRoot + "/" + EightDigits(FRowIndex / perFolder);
    if (!ForceDirectories(folder)) throw EError("Cannot create \"" + folder + "\"");
    std::string fileName =
        folder + "/" + EightDigits(FRowIndex) + "." + FileNamePart(field.FieldName()) + ".blob";
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    const std::string& data = field.Value().Data;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // The stream state is checked once after the write, so a failed open is reported here as well.
    if (!out) throw EError("Cannot write \"" + fileName + "\"");
    return fileName;
}
