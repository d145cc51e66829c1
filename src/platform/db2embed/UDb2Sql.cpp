#include "UDb2Sql.h"

#include <variant>

#include "UDb2SqlBinder.h"
#include "UDb2SqlDdlTranslator.h"
#include "UDb2SqlParser.h"
#include "UDb2SqlTranslator.h"

const std::string GeneratedNamePlaceholder = "SQL###############";
const std::string MergeRowsTableDdl =
    "CREATE TEMP TABLE db2_merge_rows (rid INTEGER PRIMARY KEY, clause INTEGER)";

namespace {

// The SQLite statements of a bound statement, added to its unit.
struct TStatementSql {
    const db2sql::TDb2SqlTranslator& Dml;
    const db2sql::TDb2SqlDdlTranslator& Ddl;
    TTranslation& T;

    void operator()(const std::monostate&) const {}
    void operator()(const db2sql::TFullSelect& query) const { T.Statements.push_back(Dml.Sql(query)); }
    void operator()(const db2sql::TInsert& insert) const {
        T.Statements.push_back(Dml.Sql(insert));
        T.NoDataWhenNoRows = insert.Source != nullptr;
    }
    void operator()(const db2sql::TUpdate& update) const {
        T.Statements.push_back(Dml.Sql(update));
        T.NoDataWhenNoRows = true;
    }
    void operator()(const db2sql::TDelete& del) const {
        T.Statements.push_back(Dml.Sql(del));
        T.NoDataWhenNoRows = true;
    }
    void operator()(const db2sql::TMerge& merge) const {
        Dml.Merge(merge, T);
        T.NoDataWhenNoRows = true;
    }
    template <class TDdlNode>
    void operator()(const TDdlNode& ddl) const {
        Ddl.Translate(ddl, T);
    }
};

}  // namespace

TDb2Translator::TDb2Translator(TDb2Catalog& catalog, std::string currentSchema, std::string user)
    : FCatalog(catalog), FSchema(std::move(currentSchema)), FUser(std::move(user)) {}

TTranslation TDb2Translator::Translate(const std::string& sql) {
    return Translate(db2sql::Tokenize(sql));
}

TTranslation TDb2Translator::Translate(const std::vector<db2sql::TToken>& tokens) {
    db2sql::TStatement statement = db2sql::TDb2SqlParser(FCatalog, FSchema, FUser, tokens).Statement();
    db2sql::TDb2SqlTranslator translator(FCatalog);
    db2sql::TDb2SqlBinder binder(FCatalog, translator, FSchema);
    binder.Bind(statement);
    TTranslation t = std::move(statement.Direct);
    t.Kind = statement.Kind;
    db2sql::TDb2SqlDdlTranslator ddl(translator, Upper(FUser));
    std::visit(TStatementSql{translator, ddl, t}, statement.Node);
    t.ParamCount = statement.ParamCount;
    t.ParamTargets = binder.ParamTargets();
    t.ResultTypes = binder.ResultTypes();
    return t;
}
