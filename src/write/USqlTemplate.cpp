#include "write/USqlTemplate.h"

#include <string>

namespace {
const char SlotOpen = '\x01';
const char SlotClose = '\x02';
}  // namespace

std::string TSqlTemplate::SlotMark(int column) {
    return SlotOpen + std::to_string(column) + SlotClose;
}

TSqlTemplate TSqlTemplate::Parse(const std::string& text) {
    TSqlTemplate result;
    size_t start = 0;
    for (size_t open = text.find(SlotOpen); open != std::string::npos; open = text.find(SlotOpen, start)) {
        const size_t close = text.find(SlotClose, open);
        result.FPieces.push_back(text.substr(start, open - start));
        result.FSlots.push_back(std::stoi(text.substr(open + 1, close - open - 1)));
        start = close + 1;
    }
    result.FPieces.push_back(text.substr(start));
    return result;
}

std::string TSqlTemplate::Fill(const std::vector<std::string>& columnTexts) const {
    std::string text = FPieces[0];
    for (size_t i = 0; i < FSlots.size(); ++i) text += columnTexts.at(FSlots[i]) + FPieces[i + 1];
    return text;
}
