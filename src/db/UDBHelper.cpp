#include "db/UDBHelper.h"

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// "[x]" or "\"a\"\"b\"": enclosed, with every inner closing character doubled.
bool IsQuotedIdentifier(const std::string& name, char open, char close) {
    if (name.size() < 2 || name.front() != open || name.back() != close) return false;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] != close) continue;
        if (i + 2 >= name.size() || name[i + 1] != close) return false;
        ++i;
    }
    return true;
}

}  // namespace

std::string QuoteIdentifier(const std::string& name, char open, char close) {
    if (IsQuotedIdentifier(name, open, close)) return name;
    std::string closeText(1, close);
    return open + ReplaceAll(name, closeText, closeText + closeText) + close;
}

std::string TDBHelper::EscapeString(const std::string& text) const { return ReplaceAll(text, "'", "''"); }

std::string TDBHelper::GetUpsertSql(const std::string&, const std::string&, const std::vector<std::string>&,
                                    const std::vector<std::string>&, const std::string&) const {
    throw EError("Class: " + ClassName() + " Should implement GetUpsertSql");
}

std::string TDBHelper::GetInsertParam(const std::string& name, const std::string&) const { return ":" + name; }

std::string TDBHelper::GetUpdateParam(const std::string& name, const std::string&) const { return ":" + name; }

std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
    if (NeedStringToDateFunction()) throw EError("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return "";
}

bool TDBHelper::CanUseRecordCount(TUniConnection&, const std::string&) const { return true; }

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
