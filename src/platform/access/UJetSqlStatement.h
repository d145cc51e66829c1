#pragma once
// TJetSqlStatement: one Access query prepared on a TAccessSqlEngine. It binds the layer's values (the
// ? markers in order, then Access's [parameters] by name) and gives a crosstab query the columns its
// data calls for at each run.
#include <memory>
#include <string>
#include <vector>

#include "platform/access/UAccessSqlEngine.h"

class TJetSqlStatement : private TJetSchema {
  public:
    // Fails with an EUniError for a query the engine cannot run.
    TJetSqlStatement(TAccessSqlEngine& engine, std::shared_ptr<const TJetQuery> query);
    ~TJetSqlStatement() override;
    TJetSqlStatement(const TJetSqlStatement&) = delete;
    TJetSqlStatement& operator=(const TJetSqlStatement&) = delete;

    // The Access parameters, in the order Access asks for them.
    const std::vector<std::string>& Parameters() const { return FTranslation.Parameters; }
    // Binds the values and returns the statement, ready for its first step. An Access parameter takes
    // the value named as it is (names compare without regard to case), else the unnamed value at its
    // place after the markers; fails naming the first parameter without a value.
    sqlite3_stmt* Run(const std::vector<const TDalParam*>& params);

  private:
    bool TableColumns(const std::string& table, std::vector<std::string>& out) const override;
    std::vector<bool> ExactColumns(const std::string& table) const override;
    std::string SavedQuery(const std::string& name) const override;
    std::vector<TJetPivotValue> PivotValues(const TJetTranslation& valuesQuery) const override;
    void Translate(const std::vector<const TDalParam*>* params);

    TAccessSqlEngine& FEngine;
    std::shared_ptr<const TJetQuery> FParsed;
    TJetTranslation FTranslation;
    sqlite3_stmt* FStmt = nullptr;
    const std::vector<const TDalParam*>* FParams = nullptr;  // the values of the run being translated
    mutable bool FPivoted = false;  // the columns come from the data: translated again at every run
};
