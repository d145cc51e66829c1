#include "ReadTestSupport.h"

#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/URttiUtil.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "read/ReadTestClasses.h"

namespace {

class TFakeCursor : public TDalCursor {
  public:
    explicit TFakeCursor(const TFakeResult& result) : FResult(result) {}
    const std::vector<TDalFieldDesc>& Fields() const override { return FResult.Fields; }
    size_t FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) override {
        size_t n = 0;
        for (; n < maxRows && FNext < FResult.Rows.size(); ++n) rows[n] = FResult.Rows[FNext++];
        return n;
    }

  private:
    const TFakeResult& FResult;
    size_t FNext = 0;
};

class TFakeStatement : public TDalStatement {
  public:
    void Prepare(const std::string& sql) override { FSql = sql; }
    std::unique_ptr<TDalCursor> Execute(const std::vector<const TDalParam*>&) override {
        auto it = FakeResults().find(FSql);
        if (it == FakeResults().end()) throw EUniError("no such statement: " + FSql);
        if (it->second.Failures > 0) {
            --it->second.Failures;
            throw EUniError(it->second.Error);
        }
        return std::make_unique<TFakeCursor>(it->second);
    }
    int64_t RowsAffected() const override { return -1; }

  private:
    std::string FSql;
};

class TFakeSession : public TDalSession {
  public:
    std::string ServerVersion() override { return "1"; }
    std::unique_ptr<TDalStatement> CreateStatement() override { return std::make_unique<TFakeStatement>(); }
    std::unique_ptr<TDalCursor> OpenMetaData(const std::string& kind, const TDalOptions&) override {
        throw EUniError("no metadata " + kind);
    }
    void StartTransaction() override {}
    void Commit() override {}
    void Rollback() override {}
};

class TFakeDBHelper : public TDBHelper {
  public:
    bool NeedStringToDateFunction() const override { return false; }
    std::string ClassName() const override { return "TFakeDBHelper"; }
};

}  // namespace

std::map<std::string, TFakeResult>& FakeResults() {
    static std::map<std::string, TFakeResult> results;
    return results;
}

void RegisterFakeProvider() {
    FakeResults().clear();
    RegisterDalProvider("Fake", [](const TUniConnection&) { return std::make_unique<TFakeSession>(); });
    TRttiUtil::RegisterClass<TFakeDBHelper>("UFakeDBHelper.TFakeDBHelper");
}

std::unique_ptr<TUniConnection> ConnectFake() {
    auto connection = std::make_unique<TUniConnection>();
    connection->ProviderName = "Fake";
    connection->Connect();
    return connection;
}

void ReadTest::SetUp() {
    TTempHomeTest::SetUp();
    RegisterAccessProvider();
    RegisterDB2DalProvider();
    RegisterFakeProvider();
    RegisterReadTestClasses();
}

void ReadTest::OpenNewAccessFile(TUniConnection& connection, const std::string& name) {
    connection.ProviderName = "Access";
    connection.Database = Home.File(name);
    connection.SpecificOptions["CreateIfMissing"] = "True";
    connection.Connect();
}

void ReadTest::Execute(TUniConnection& connection, const std::vector<std::string>& statements) {
    TUniQuery query(&connection);
    for (const std::string& statement : statements) {
        query.SetSQL(statement);
        query.Execute();
    }
}

void ReadTest::OpenNumberedTable(TUniConnection& connection, int rows) {
    OpenNewAccessFile(connection, "numbers.mdb");
    Execute(connection, {"create table [Numbers] ([ID] long, [NAME] text(20))"});
    TUniQuery query(&connection);
    query.SetSQL("insert into [Numbers] ([ID], [NAME]) values (:id, :name)");
    query.Prepare();
    connection.StartTransaction();
    for (int i = 1; i <= rows; ++i) {
        query.ParamByName("id").SetAsInteger(i);
        query.ParamByName("name").SetAsString("row " + std::to_string(i));
        query.Execute();
    }
    connection.Commit();
}

namespace {

std::unique_ptr<TUniDBReader> FactoryReader(TUniConnection& connection, const std::string& kind,
                                            const std::string& sql) {
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);
    std::unique_ptr<TUniDBReader> reader = factory.CreateReader();
    reader->SourceKind = kind;
    reader->Sql = sql;
    return reader;
}

}  // namespace

std::unique_ptr<TUniDBReader> ReadTest::TableReader(TUniConnection& connection, const std::string& table) {
    auto reader = FactoryReader(
        connection, "Table",
        "select * from " + TDBObjectFactory::CreateDBHelper(connection.ProviderName)->QuoteName(table));
    reader->TableName = table;
    return reader;
}

std::unique_ptr<TUniDBReader> ReadTest::QueryReader(TUniConnection& connection, const std::string& sql) {
    return FactoryReader(connection, "Query", sql);
}

std::vector<std::vector<std::string>> ReadLikeRowLoop(TDataReader& reader) {
    reader.Open();
    reader.GotoIndex(1);
    std::vector<std::vector<std::string>> rows;
    while (reader.HasNext() && (reader.IgnoreTotalRows() || reader.RowIndex() <= reader.TotalRows())) {
        std::vector<std::string> row;
        for (int i = 0; i < reader.FieldCount(); ++i) row.push_back(reader.FilteredValue(i));
        rows.push_back(row);
        reader.Next();
    }
    return rows;
}
