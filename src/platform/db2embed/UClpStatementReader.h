#pragma once
// Reads the processor's input statement by statement, each ended by the terminator outside quotes and
// comments; blank ones are skipped. Only the current statement is held, so a script of any length runs
// in flat memory.
#include <functional>
#include <istream>
#include <string>

class TClpStatementReader {
  public:
    // `prompt` is called before each line is read, told whether the line continues a statement.
    using TPrompt = std::function<void(bool continued)>;

    TClpStatementReader(std::istream& in, char terminator, TPrompt prompt = {});
    // The next statement and the line it starts on; false at the end of the input.
    bool Next(std::string& sql, size_t& line);

  private:
    std::streambuf& FIn;
    char FTerminator;
    TPrompt FPrompt;
    size_t FLine = 1;
    bool FAtLineStart = true;
    bool FStarted = false;  // the statement has more than blanks
    int Get(bool inStatement);
    void Append(std::string& sql, size_t& line, int c);
};
