#include "schema/UDB2TableCreator.h"

#include "db/db2/UDB2DBHelper.h"
#include "platform/os/UTextUtil.h"
#include "schema/UDB2DefaultValue.h"
#include "schema/UDBFieldTypeMap.h"

std::unique_ptr<TDBHelper> TDB2TableCreator::CreateHelper() const {
    return std::make_unique<TDB2DBHelper>();
}

std::optional<std::string> TDB2TableCreator::GetDefaultClause() const {
    std::optional<std::string> expression = DB2DefaultExpression(Field().DefaultValue, Field().Type);
    if (!expression) return std::nullopt;
    return expression->empty() ? "" : " default " + *expression;
}

std::string TDB2TableCreator::CheckDefaultValue(const std::string& value, const std::string& type) const {
    if (DB2DefaultExpression(value, type)) return "";
    return "Default " + value + " can not be used for data type " + type +
           ". Quote text ('abc'); numbers, CURRENT DATE, CURRENT TIME and CURRENT TIMESTAMP are taken.";
}

bool TDB2TableCreator::TakesAutoIncrement(const std::string& type) const {
    std::string base = TypeBaseName(type);
    if (base == "smallint" || base == "integer" || base == "int" || base == "bigint") return true;
    size_t comma = type.find(',');
    return (base == "decimal" || base == "numeric") &&
           (comma == std::string::npos ||
            StrToIntDef(Trim(type.substr(comma + 1, type.find(')') - comma - 1)), 1) == 0);
}

void TDB2TableCreator::FillDataTypes() {
    FDataTypes = {"smallint",
                  "integer",
                  "bigint",
                  "decimal(18, 2)",
                  "real",
                  "double",
                  "char(254)",
                  "varchar(255)",
                  "nvarchar(255)",
                  "graphic(127)",
                  "vargraphic(1024)",
                  "date",
                  "time",
                  "timestamp",
                  "blob",
                  "clob",
                  "nclob",
                  "dbclob",
                  "long varchar",
                  "long vargraphic"};
    FDefaultFieldType = "varchar(255)";
}

void TDB2TableCreator::FillLongDataTypes() {
    FLongDataTypes = {"blob", "clob", "dbclob", "long varchar", "long vargraphic"};
}

std::string TDB2TableCreator::NormalizeName(const std::string& name) const {
    return UpperCase(name);
}
