#include "schema/UDestNameMapper.h"

#include <map>

#include "platform/os/UTextUtil.h"
#include "schema/UTableCreator.h"

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool Taken(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (SameText(n, name)) return true;
    return false;
}

std::string Renamed(const std::map<std::string, std::string>& names, const std::string& name) {
    auto it = names.find(name);
    return it == names.end() ? name : it->second;
}

TNameValueList RenamedList(const TNameValueList& list, const std::map<std::string, std::string>& names) {
    TNameValueList result;
    for (const auto& [name, value] : list.Entries()) result.SetValue(Renamed(names, name), value);
    return result;
}

std::vector<std::string> RenamedAll(const std::vector<std::string>& list,
                                    const std::map<std::string, std::string>& names) {
    std::vector<std::string> result;
    for (const std::string& name : list) result.push_back(Renamed(names, name));
    return result;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

}  // namespace

TNameStyle NameStyleOf(const std::string& text) {
    return SameText(Trim(text), "DB2") ? TNameStyle::DB2 : TNameStyle::Source;
}

const char* NameStyleText(TNameStyle style) {
    return style == TNameStyle::DB2 ? "DB2" : "Source";
}

// At most `bytes` bytes of UTF-8 text, never half a character.
std::string TDestNameMapper::Cut(const std::string& name, size_t bytes) const {
    if (name.size() <= bytes) return name;
    size_t end = bytes;
    while (end > 0 && IsContinuationByte(name[end])) --end;
    return name.substr(0, end);
}

std::string TDestNameMapper::Name(const std::string& sourceName) const {
    std::string name = sourceName;
    if (FStyle == TNameStyle::DB2) {
        name = FCreator.CleanFieldName(name);
        if (name.empty()) name = "_";  // a name of cleaned characters only
    }
    return Cut(name, FMaxBytes);
}

std::string TDestNameMapper::TableName(const std::string& sourceName) const {
    return Name(sourceName);
}

std::vector<std::string> TDestNameMapper::ColumnNames(const std::vector<std::string>& sourceNames) const {
    std::vector<std::string> names;
    for (const std::string& sourceName : sourceNames) {
        std::string name = Name(sourceName);
        for (int k = 2; Taken(names, name); ++k) {
            const std::string suffix = "_" + std::to_string(k);
            name = Cut(Name(sourceName), FMaxBytes - suffix.size()) + suffix;
        }
        names.push_back(name);
    }
    return names;
}

void TDestNameMapper::Apply(TTableInfo& info) const {
    const std::vector<std::string> names = ColumnNames(info.FieldNames);
    std::map<std::string, std::string> renamed;
    for (size_t i = 0; i < names.size(); ++i) renamed[info.FieldNames[i]] = names[i];
    info.FieldNames = names;
    for (TNameValueList* list :
         {&info.FieldTypes, &info.NotNulls, &info.PrimaryKeys, &info.AutoIncrements, &info.DefaultValues})
        *list = RenamedList(*list, renamed);
    TNameValueList indexColumns;
    for (const auto& [index, columns] : info.IndexColumns.Entries())
        indexColumns.SetValue(index, Joined(RenamedAll(SplitString(columns, ','), renamed)));
    info.IndexColumns = indexColumns;
    TNameValueList indexTypes;
    for (const auto& [name, type] : info.IndexTypes.Entries())
        indexTypes.SetValue(info.IndexColumns.Contains(name) ? name : Renamed(renamed, name), type);
    info.IndexTypes = indexTypes;
    for (TForeignKeyInfo& key : info.ForeignKeys) {
        key.Columns = RenamedAll(key.Columns, renamed);
        key.RefTable = TableName(key.RefTable);
        for (std::string& column : key.RefColumns) column = Name(column);
    }
}
