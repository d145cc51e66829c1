#include "db/UDBHelper.h"

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// "[x]", "\"a\"\"b\"" or "\"S\".\"T\"": one or more enclosed names joined by ".", with every inner
// closing character doubled.
bool IsQuotedIdentifier(const std::string& name, char open, char close) {
    size_t i = 0;
    while (i < name.size() && name[i] == open) {
        // The part ends at a closing character that is not doubled.
        size_t j = i + 1;
        while (j < name.size() && !(name[j] == close && (j + 1 == name.size() || name[j + 1] != close)))
            j += name[j] == close ? 2 : 1;
        if (j >= name.size()) return false;
        if (j + 1 == name.size()) return true;
        if (name[j + 1] != '.') return false;
        i = j + 2;
    }
    return false;
}

}  // namespace

std::string QuoteIdentifier(const std::string& name, char open, char close) {
    if (IsQuotedIdentifier(name, open, close)) return name;
    std::string closeText(1, close);
    return open + ReplaceAll(name, closeText, closeText + closeText) + close;
}

std::string TDBHelper::EscapeString(const std::string& text) const {
    return ReplaceAll(text, "'", "''");
}

std::string TDBHelper::GetUpsertSql(const std::string&, const std::string&, const std::vector<std::string>&,
                                    const std::vector<std::string>&, const std::string&) const {
    throw EError("Class: " + ClassName() + " Should implement GetUpsertSql");
}

std::string TDBHelper::GetInsertParam(const std::string& name, const std::string&) const {
    return ":" + name;
}

std::string TDBHelper::GetUpdateParam(const std::string& name, const std::string&) const {
    return ":" + name;
}

std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
    if (NeedStringToDateFunction())
        throw EError("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return "";
}

bool TDBHelper::CanUseRecordCount(TUniConnection&, const std::string&) const {
    return true;
}

std::string TDBHelper::GetQualifiedName(const std::string& schema, const std::string& name) const {
    std::string qualified = QuoteName(Trim(name));
    std::string trimmedSchema = Trim(schema);
    return trimmedSchema.empty() ? qualified : QuoteName(trimmedSchema) + "." + qualified;
}

std::string TDBHelper::QuoteNameList(const std::vector<std::string>& names) const {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i ? "," : "") + QuoteName(names[i]);
    return list;
}
