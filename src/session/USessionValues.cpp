#include "session/USessionValues.h"

#include <charconv>

#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

std::string JoinDelimited(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ',';
        const std::string& item = items[i];
        if (item.find_first_of(" ,\"") == std::string::npos) {
            text += item;
        } else {
            text += '"' + ReplaceAll(item, "\"", "\"\"") + '"';
        }
    }
    return text;
}

std::vector<std::string> SplitDelimited(const std::string& text) {
    std::vector<std::string> items;
    if (Trim(text).empty()) return items;
    std::string item;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c != '"') {
                item += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                item += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            items.push_back(Trim(item));
            item.clear();
        } else {
            item += c;
        }
    }
    items.push_back(quoted ? item : Trim(item));
    return items;
}

const char* MapBoolText(bool value) {
    return value ? "-1" : "0";
}

namespace {

bool TryTextToInt(const std::string& text, int& value) {
    std::string t = Trim(text);
    const char* first = t.data();
    if (!t.empty() && t[0] == '+') ++first;
    auto [end, error] = std::from_chars(first, t.data() + t.size(), value);
    return !t.empty() && error == std::errc() && end == t.data() + t.size();
}

}  // namespace

bool MapTextToBool(const std::string& text) {
    if (SameText(Trim(text), "True")) return true;
    if (SameText(Trim(text), "False")) return false;
    int value = 0;
    if (!TryTextToInt(text, value)) throw EError("'" + text + "' is not a valid boolean value");
    return value != 0;
}

int TextToInt(const std::string& text) {
    int value = 0;
    if (!TryTextToInt(text, value)) throw EError("'" + text + "' is not a valid integer value");
    return value;
}

std::string SqlToValue(const std::string& sql) {
    std::string text = ReplaceAll(sql, "\r\n", "{<br>}");
    text = ReplaceAll(text, "\r", "{<br>}");
    return ReplaceAll(text, "\n", "{<br>}");
}

std::string ValueToSql(const std::string& value) {
    return ReplaceAll(value, "{<br>}", "\r\n");
}

std::string JoinText(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? separator : "") + items[i];
    return text;
}

std::string ReadFirstOf(const std::string& fileName, const std::string& section,
                        const std::vector<std::string>& keys) {
    TMyIniFile ini(fileName);
    for (const std::string& key : keys) {
        std::string value = ini.ReadString(section, key, "");
        if (!value.empty()) return value;
    }
    return "";
}

std::vector<TItemMapItem> ParseTableMaps(const std::string& text) {
    std::string value = text.find(';') == std::string::npos ? ReplaceAll(text, "#", ";") : text;
    std::vector<TItemMapItem> items;
    for (const std::string& entry : SplitString(Trim(value), '|')) {
        std::vector<std::string> parts = SplitString(entry, ';');
        TItemMapItem item;
        item.Include = MapTextToBool(parts[0]);
        if (parts.size() > 1) item.Source = parts[1];
        if (parts.size() > 2) item.Dest = parts[2];
        if (item.Include) items.push_back(item);
    }
    return items;
}

void CheckMapName(const std::string& text, const std::string& separators, const std::string& key) {
    if (text.find_first_of(separators) == std::string::npos) return;
    std::string shown;
    for (char c : separators) shown += std::string(shown.empty() ? "" : " ") + c;
    throw EError("Can not save \"" + key + "\": the name \"" + text + "\" holds one of the characters " +
                 shown + " that separate its parts");
}

std::string NameValueLines(const TNameValueList& list) {
    std::string text;
    for (const auto& [name, value] : list.Entries()) text += "\r\n" + name + "=" + value;
    return text;
}
