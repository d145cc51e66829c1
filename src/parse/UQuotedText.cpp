/*
 * Copies the inner characters, skipping the second of each doubled quote unless that quote is the
 * closing one.
 */
#include "parse/UQuotedText.h"

std::string DequoteText(const std::string& text, char quote) {
    if (text.size() < 2 || text.front() != quote || text.back() != quote) return text;
    std::string result;
    result.reserve(text.size() - 2);
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        result += text[i];
        if (text[i] == quote && text[i + 1] == quote && i + 2 < text.size()) ++i;
    }
    return result;
}
