#pragma once
// TUniQuery: a statement of the data access layer with named ":param" markers; runs forward-only
// and gives its result rows through the data set it derives from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniDataSet.h"

// One named parameter of a query. Setting a value also sets DataType unless one was chosen.
class TUniParam : public TDalParam {
  public:
    void Clear() { Value.SetNull(); }
    bool IsNull() const { return Value.IsNull(); }
    void SetAsString(const std::string& v);
    void SetAsWideString(const std::string& v);  // UTF-8 text bound as wide text
    void SetAsInteger(int64_t v);
    void SetAsFloat(double v);
    void SetAsDateTime(const TDalDateTime& v);
    void SetAsBytes(const std::string& v);
    // Text held as a decimal (exact numerics).
    void SetAsDecimal(const std::string& v);

  private:
    void SetType(TFieldType t);
    void SetData(TDalValueKind kind, const std::string& v);
};

class TUniQuery : public TUniDataSet {
  public:
    explicit TUniQuery(TUniConnection* connection = nullptr) : TUniDataSet(connection) {}
    ~TUniQuery() override;

    // Setting the text closes and unprepares the query and rebuilds the parameter list; parameters
    // whose names stay keep their values.
    void SetSQL(const std::string& sql);
    const std::string& SQL() const { return FSQL; }

    // Options. A forward-only query is the only kind; the flags are kept for callers.
    bool UniDirectional = true;
    bool TrimFixedChar = true;
    bool ParamCheck = true;       // off: ":" is not a parameter marker
    bool QueryRecCount = false;   // RecordCount asks the database for the count
    TDalOptions SpecificOptions;  // "FetchAll" (rows always come in blocks)

    // Values and types may change; the names are the statement's.
    std::vector<TUniParam>& Params() { return FParams; }
    int ParamCount() const { return static_cast<int>(FParams.size()); }
    // Fails with "Parameter '<name>' not found". Parameters the statement names itself (Access's
    // [Enter city]) are known from Prepare on.
    TUniParam& ParamByName(const std::string& name);
    TUniParam* FindParam(const std::string& name);

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return FPrepared; }

    // Runs the statement. A row-returning statement leaves the query open on its first row.
    void Execute();
    // As Execute, for a statement that must return rows ("Query does not return rows" otherwise).
    void Open();
    void Close() override;

    // Runs the statement, which returns no rows, once per row of values (rows[r][p] is the value of
    // Params()[p] in row r) in as few round trips as the provider can: TDalStatement::ExecuteSets.
    std::vector<std::optional<EUniError>> ExecuteRows(const std::vector<std::vector<TUniParam>>& rows);
    // Rows changed by the last Execute (or all rows of ExecuteRows) of a statement that returns no
    // rows; -1 if unknown.
    int64_t RowsAffected() const { return FRowsAffected; }
    // With QueryRecCount: the count of the open statement's rows, asked from the database once per
    // open. Without it: the rows fetched so far.
    int64_t RecordCount();

  protected:
    void ReleaseSession() override;

  private:
    TDalSession& Session();
    const std::vector<const TDalParam*>& ExecuteParams();

    std::string FSQL;
    std::string FProviderSQL;        // FSQL with "?" markers
    std::vector<TUniParam> FParams;  // those of the markers first, then those the statement names
    size_t FMarkerParams = 0;
    std::vector<size_t> FMarkerParam;  // each marker's parameter in FParams
    std::vector<const TDalParam*> FExecuteParams;
    std::vector<std::vector<const TDalParam*>> FExecuteSets;  // ExecuteRows's, kept for their room
    std::unique_ptr<TDalStatement> FStatement;
    bool FPrepared = false;
    int64_t FRowsAffected = -1;
    int64_t FRecordCount = -1;
};

// ":name" markers outside quotes, brackets and comments become "?"; names begin with a letter or
// "_" (so "::" and times such as "#10:20:30#" stay). Names is filled with each marker's name.
std::string ReplaceParamMarkers(const std::string& sql, std::vector<std::string>& names);
// Skips a quoted text, bracketed name or comment starting at i; returns the index after it, or i
// when nothing starts there.
size_t SkipSqlLiteral(const std::string& sql, size_t i);
