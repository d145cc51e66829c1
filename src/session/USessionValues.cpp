#include "session/USessionValues.h"

#include <charconv>

#include "platform/os/UErrors.h"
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

const char* MapBoolText(bool value) { return value ? "-1" : "0"; }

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

std::string ValueToSql(const std::string& value) { return ReplaceAll(value, "{<br>}", "\r\n"); }

std::string JoinText(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? separator : "") + items[i];
    return text;
}
