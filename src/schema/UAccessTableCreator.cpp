#include "schema/UAccessTableCreator.h"

#include "db/access/UAccessDBHelper.h"

std::unique_ptr<TDBHelper> TAccessTableCreator::CreateHelper() const {
    return std::make_unique<TAccessDBHelper>();
}

std::string TAccessTableCreator::MapFieldType(const std::string& type) const {
    static const std::pair<const char*, const char*> words[] = {{"Date/Time", "DateTime"},
                                                                {"AutoNumber", "Counter"},
                                                                {"Yes/No", "YESNO"},
                                                                {"OLE Object", "LONGBINARY"}};
    for (const auto& [shown, sql] : words)
        if (type == shown) return sql;
    return type;
}

void TAccessTableCreator::FillDataTypes() {
    FDataTypes = {"Text(255)", "Memo",      "Number",   "Integer",    "DateTime", "Date",
                  "Time",      "TimeStamp", "Currency", "AutoNumber", "YesNo",    "OLE Object"};
    FDefaultFieldType = "Text(255)";
}

void TAccessTableCreator::FillLongDataTypes() {
    FLongDataTypes = {"OLE Object", "Memo"};
}
