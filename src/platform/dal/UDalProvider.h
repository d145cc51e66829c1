#pragma once
// The data access layer ("dal") and how a database provider plugs into it.
//
// Callers use TUniConnection, TUniQuery, TUniScript and TUniMetaData (one header each). They never
// see a provider: a connection names its provider ("Access", "DB2") and, on Connect, looks up the
// session factory registered under that name and asks it for a TDalSession. A provider is a
// TUniProvider component (UUniProvider.h) plus the three classes below:
//   TDalSession    one open connection: statements, metadata rows, transactions, server version;
//   TDalStatement  one prepared statement with "?" markers (the layer turns ":name" into "?");
//   TDalCursor     one open, forward-only result, fetched in blocks of rows of typed TDalValues.
// To plug in: implement them and call RegisterDalProvider("Name", factory) from the provider's
// registration function (the TUniProvider component's constructor calls it too). The layer does
// parameter parsing, fetch buffering, record counts, script splitting and value texts generically.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dal/UDalTypes.h"

class TUniConnection;

using TDalRow = std::vector<TDalValue>;
// Name=value pairs with names compared without regard to case ("UseUnicode", "TABLE_NAME").
struct TDalNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using TDalOptions = std::map<std::string, std::string, TDalNameLess>;

// One open, forward-only result. It may borrow its statement: the layer destroys the cursor before
// it executes that statement again or destroys it.
class TDalCursor {
  public:
    virtual ~TDalCursor() = default;
    virtual const std::vector<TDalFieldDesc>& Fields() const = 0;
    // Fills rows[0..n) with the next rows, at most maxRows, and returns n; 0 means the end (the
    // layer never calls again after 0). rows holds at least maxRows rows of Fields().size() values
    // whose storage the provider may reuse.
    virtual size_t FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) = 0;
};

// One statement of a session.
class TDalStatement {
  public:
    virtual ~TDalStatement() = default;
    // sql uses "?" for parameters; markers are numbered in text order.
    virtual void Prepare(const std::string& sql) = 0;
    // params[i] is the value of marker i. Returns the result of a row-returning statement, else
    // nullptr (then RowsAffected tells how many rows changed).
    virtual std::unique_ptr<TDalCursor> Execute(const std::vector<const TDalParam*>& params) = 0;
    // Rows changed by the last Execute; -1 when unknown or for a row-returning statement.
    virtual int64_t RowsAffected() const = 0;
    // Runs a statement that returns no rows once per set of values (sets[r][i] is marker i's value in
    // set r), in as few round trips as the provider can. A set the database refuses leaves the others
    // alone; its error stands at its index of the result (none for a stored set). Fails as a whole
    // when the sets could not all be tried. This base runs them one by one.
    virtual std::vector<std::optional<EUniError>> ExecuteSets(
        const std::vector<std::vector<const TDalParam*>>& sets);
    // Rows changed by all the sets of the last ExecuteSets; -1 when unknown.
    int64_t SetsRowsAffected() const { return FSetsRowsAffected; }
    // Parameters the prepared statement takes by name besides its markers (Access's [Enter city]);
    // Execute finds their values by name after the markers' values.
    virtual std::vector<std::string> ParameterNames() const { return {}; }

  protected:
    int64_t FSetsRowsAffected = -1;
};

// One open connection to a database.
class TDalSession {
  public:
    virtual ~TDalSession() = default;
    virtual std::string ServerVersion() = 0;
    virtual std::unique_ptr<TDalStatement> CreateStatement() = 0;
    // Rows of a metadata kind ("Tables", "Columns", "Indexes", "IndexColumns", "SpecialColumns")
    // with the restrictions given; fails with EUniError for an unknown kind.
    virtual std::unique_ptr<TDalCursor> OpenMetaData(const std::string& kind,
                                                     const TDalOptions& restrictions) = 0;
    // Outside a transaction every statement commits on its own.
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // What reads left out since the last call (damaged parts of the source a user asked to read
    // past), one line each.
    virtual std::vector<std::string> TakeSkipped() { return {}; }
    // Called from another thread while a statement of this session runs: that statement fails with
    // the database's "cancelled" error. Nothing when none runs. False when the provider cannot
    // stop a running statement.
    virtual bool Cancel() { return false; }
};

// Opens a session for the connection's settings (server, port, database, user name, password,
// specific options); fails with EUniError naming what could not be opened.
using TDalSessionFactory = std::function<std::unique_ptr<TDalSession>(const TUniConnection&)>;

// Registering a name again replaces the factory. Names compare without regard to case.
void RegisterDalProvider(const std::string& providerName, TDalSessionFactory factory);
bool IsDalProviderRegistered(const std::string& providerName);
// Fails with "Provider is not registered: " + name.
const TDalSessionFactory& FindDalProvider(const std::string& providerName);
