#pragma once
// A DB2 destination in the embedded engine: the factory's connection, table S.T and a second
// connection that sees what is committed.
#include <memory>

#include "WriteTestSupport.h"
#include "db/UDBObjectFactory.h"
#include "platform/db2cli/DB2ProviderTestSupport.h"
#include "write/UUniDBWriter.h"

// Rows written into the embedded engine through the DB2 provider, watched from a second connection.
class DB2WriterTest : public DB2ProviderTest {
  protected:
    void SetUp() override {
        DB2ProviderTest::SetUp();
        RegisterWriteTestClasses();
        FFactory = std::make_unique<TDBObjectFactory>("DB2");
        TUniConnection& c = Destination();
        c.Database = "TESTDB";
        c.Username = "alice";
        c.Password = TestPassword;
        c.Connect();
        FConvert.SetConnection(&c);
        Exec(c,
             "create table S.T (ID integer not null, NAME varchar(40) not null, AMOUNT decimal(31,4),"
             " BIG bigint, BORN timestamp, FLAG boolean, primary key (ID, NAME))");
        FObserver = Connect();
    }

    TUniConnection& Destination() { return FFactory->GetConnection(); }

    // The structure of S.T narrowed to these columns, as the destination options fill it.
    TDBTableStruct& Struct(const std::vector<std::string>& columns, const std::string& loadType,
                           const std::string& key = "") {
        FStruct.SetFactory(FFactory.get());
        FStruct.Clear();
        FStruct.SchemaName = "S";
        FStruct.TableName = "T";
        FStruct.FillStruct();
        FStruct.SetFieldNames(columns);
        FStruct.LoadType = loadType;
        FStruct.UpdateKey = key;
        FStruct.DateFormats.SetValue("BORN", "yyyy-mm-dd hh24:mi:ss");
        return FStruct;
    }

    // The destination factory's writer of S.T for these columns.
    std::unique_ptr<TUniDBWriter> Writer(const std::vector<std::string>& columns, const std::string& loadType,
                                         const std::string& key = "") {
        std::unique_ptr<TUniDBWriter> writer = FConvert.CreateWriter();
        writer->SetTableStruct(&Struct(columns, loadType, key));
        return writer;
    }

    // The rows of S.T as the second connection sees them: "ID|NAME|..." joined with ";".
    std::string Rows(const std::string& columns = "ID, NAME") {
        TUniQuery q(FObserver.get());
        q.SetSQL("select " + columns + " from S.T order by ID, NAME");
        q.Open();
        std::string rows;
        for (; !q.Eof(); q.Next()) {
            rows += rows.empty() ? "" : ";";
            for (int i = 0; i < q.FieldCount(); ++i) rows += (i ? "|" : "") + q.Fields(i).AsString();
        }
        return rows;
    }

    int Count() { return std::stoi(Scalar(*FObserver, "select count(*) from S.T")); }

    std::unique_ptr<TDBObjectFactory> FFactory;
    TDBConvertObjectFactory FConvert;
    TDBTableStruct FStruct;
    std::unique_ptr<TUniConnection> FObserver;
};
