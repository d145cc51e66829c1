#pragma once
// Shared set-up of the reader tests: providers and classes registered, an Access file of numbered
// rows, log capture, and a scripted provider for results no real database gives on demand (a
// timestamp field, a failing first execution, a wrong record count).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "platform/dal/UDalTypes.h"
#include "platform/dal/UUniConnection.h"
#include "read/UUniDBReader.h"

class ReadTest : public TTempHomeTest {
  protected:
    void SetUp() override;

    // Creates an Access file in the home folder and opens it.
    void OpenNewAccessFile(TUniConnection& connection, const std::string& name);
    // Creates an Access file holding table Numbers (ID 1..rows, NAME "row <ID>") and opens it.
    void OpenNumberedTable(TUniConnection& connection, int rows);
    // Runs statements that return no rows.
    static void Execute(TUniConnection& connection, const std::vector<std::string>& statements);
    // A reader made by the convert factory of the connection, set up for a table or a query.
    static std::unique_ptr<TUniDBReader> TableReader(TUniConnection& connection, const std::string& table);
    static std::unique_ptr<TUniDBReader> QueryReader(TUniConnection& connection, const std::string& sql);
};

// What the row loop sees: the rows (FilteredValue of every field) after Open and GotoIndex(1),
// stopping where the loop stops (HasNext false, or RowIndex past TotalRows unless ignored).
std::vector<std::vector<std::string>> ReadLikeRowLoop(TDataReader& reader);

// A statement of the scripted provider "Fake": its result columns and rows, or an error raised
// by the next `Failures` executions.
struct TFakeResult {
    std::vector<TDalFieldDesc> Fields{};
    std::vector<TDalRow> Rows{};
    int Failures = 0;
    std::string Error{};
};
// Results by exact statement text; an unknown statement fails with "no such statement".
std::map<std::string, TFakeResult>& FakeResults();
// Registers the provider and its dialect helper; results are cleared.
void RegisterFakeProvider();
// A connected connection of the scripted provider.
std::unique_ptr<TUniConnection> ConnectFake();
