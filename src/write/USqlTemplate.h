#pragma once
// TSqlTemplate: a statement whose column value expressions stand at known places, so each row's
// values are put in by position, never by searching the text for a parameter name.
#include <string>
#include <vector>

class TSqlTemplate {
  public:
    // A mark that stands for column i in a text handed to Parse; it cannot occur in SQL text.
    static std::string SlotMark(int column);
    // Splits a text built with slot marks.
    static TSqlTemplate Parse(const std::string& text);

    // The text with each slot filled by the entry of its column.
    std::string Fill(const std::vector<std::string>& columnTexts) const;

  private:
    std::vector<std::string> FPieces;  // one more than the slots: the text around them
    std::vector<int> FSlots;           // the column of each slot, in text order
};
