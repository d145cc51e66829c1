#include "UDb2Sql.h"

#include "UDb2SqlParser.h"

const std::string GeneratedNamePlaceholder = "SQL###############";
const std::string MergeRowsTableDdl =
    "CREATE TEMP TABLE db2_merge_rows (rid INTEGER PRIMARY KEY, clause INTEGER)";

TDb2Translator::TDb2Translator(TDb2Catalog& catalog, std::string currentSchema, std::string user)
    : FCatalog(catalog), FSchema(std::move(currentSchema)), FUser(std::move(user)) {}

TTranslation TDb2Translator::Translate(const std::string& sql) {
    return Translate(db2sql::Tokenize(sql));
}

TTranslation TDb2Translator::Translate(const std::vector<db2sql::TToken>& tokens) {
    try {
        db2sql::TDb2SqlParser parser(FCatalog, FSchema, FUser, tokens, true);
        return parser.Statement();
    } catch (const db2sql::TDb2SqlParser::TNotInlinable&) {
        db2sql::TDb2SqlParser parser(FCatalog, FSchema, FUser, tokens);
        return parser.Statement();
    }
}
