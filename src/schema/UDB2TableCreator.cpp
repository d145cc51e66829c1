#include "schema/UDB2TableCreator.h"

#include "db/db2/UDB2DBHelper.h"
#include "platform/os/UTextUtil.h"

namespace {

// A plain decimal number: optional sign, digits, at most one point.
bool IsNumberLiteral(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

}  // namespace

std::unique_ptr<TDBHelper> TDB2TableCreator::CreateHelper() const {
    return std::make_unique<TDB2DBHelper>();
}

std::string TDB2TableCreator::GetDefaultClause() const {
    const TFieldInfo& field = Field();
    const std::string& value = field.DefaultValue;
    if (field.Type == "timestamp") return " DEFAULT CURRENT_TIMESTAMP ";
    if (field.Type == "smallint") {
        if (SameText(value, "false")) return " DEFAULT 0 ";
        if (SameText(value, "true")) return " DEFAULT 1 ";
        if (IsNumberLiteral(value)) return " DEFAULT " + value + " ";
    }
    // Defaults come from other databases and users: always a string literal.
    return " DEFAULT '" + Helper().EscapeString(value) + "' ";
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
