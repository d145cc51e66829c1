#include "UClpStatementReader.h"

TClpStatementReader::TClpStatementReader(std::istream& in, char terminator, TPrompt prompt)
    : FIn(*in.rdbuf()), FTerminator(terminator), FPrompt(std::move(prompt)) {}

int TClpStatementReader::Get(bool inStatement) {
    if (FAtLineStart && FPrompt) FPrompt(inStatement);
    int c = FIn.sbumpc();
    FAtLineStart = c == '\n';
    return c;
}

void TClpStatementReader::Append(std::string& sql, size_t& line, int c) {
    if (!FStarted && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        FStarted = true;
        line = FLine;
    }
    sql += static_cast<char>(c);
    if (c == '\n') ++FLine;
}

bool TClpStatementReader::Next(std::string& sql, size_t& line) {
    sql.clear();
    FStarted = false;
    for (int c; (c = Get(FStarted)) != EOF;) {
        if (c == FTerminator) {
            if (FStarted) return true;
            sql.clear();
        } else if (c == '\'' || c == '"') {
            Append(sql, line, c);
            for (int q; (q = Get(true)) != EOF;) {
                Append(sql, line, q);
                if (q == c) break;
            }
        } else if (c == '-' && FIn.sgetc() == '-') {
            // A comment ends with its line.
            for (int q; (q = Get(FStarted)) != EOF && q != '\n';) {
            }
            Append(sql, line, '\n');
        } else {
            Append(sql, line, c);
        }
    }
    return FStarted;
}
