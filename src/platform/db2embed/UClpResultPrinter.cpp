#include "UClpResultPrinter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "UClpCommandText.h"
#include "UClpConnection.h"

namespace {

std::string CsvField(const std::string& v) {
    return v.find_first_of(",\"\r\n") == std::string::npos ? v : Enclosed(v, '"');
}

// Pads to a width counted in characters, so columns stay aligned under non-ASCII text.
void PadTo(std::string& text, size_t width) {
    size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    if (characters < width) text.append(width - characters, ' ');
}

struct TColumn {
    std::string Name;
    size_t Width;
};

std::vector<TColumn> Columns(SQLHSTMT stmt) {
    std::vector<TColumn> columns;
    for (const TClpResultColumn& c : ResultColumns(stmt)) {
        size_t width = std::min<SQLULEN>(std::max<SQLULEN>(c.Size, 4), 40);
        columns.push_back({c.Name, std::max(c.Name.size(), width)});
    }
    return columns;
}

// One line of the aligned or CSV form.
class TLine {
  public:
    explicit TLine(bool csv) : FCsv(csv) {}
    void Add(const std::optional<std::string>& value, size_t width) {
        if (FAny) FText += FCsv ? ',' : ' ';
        FAny = true;
        if (FCsv) {
            if (value) FText += CsvField(*value);
            return;
        }
        std::string text = value.value_or("-");
        PadTo(text, width);
        FText += text;
    }
    // Rows of the aligned form drop the padding of their last column.
    std::string Text(bool trimmed) const {
        std::string text = FText;
        if (trimmed && !FCsv) text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

  private:
    bool FCsv;
    bool FAny = false;
    std::string FText;
};

}  // namespace

long TClpResultPrinter::PrintRows(SQLHSTMT stmt, SQLRETURN& end) {
    std::ostream& out = FOutput.Out();
    std::vector<TColumn> columns = Columns(stmt);
    if (FHeadings) {
        TLine names(FCsv);
        std::string rule;
        for (const TColumn& column : columns) {
            names.Add(column.Name, column.Width);
            rule += (rule.empty() ? "" : " ") + std::string(column.Width, '-');
        }
        out << names.Text(false) << "\n";
        if (!FCsv) out << rule << "\n";
    }
    long rows = 0;
    while ((end = SQLFetch(stmt)) == SQL_SUCCESS) {
        ++rows;
        TLine line(FCsv);
        for (size_t i = 0; i < columns.size(); ++i) {
            std::optional<std::string> value;
            if (!ColumnText(stmt, static_cast<SQLUSMALLINT>(i + 1), value)) {
                end = SQL_ERROR;
                return rows;
            }
            line.Add(value, columns[i].Width);
        }
        out << line.Text(true) << "\n";
    }
    return rows;
}

bool TClpResultPrinter::PrintResultSet(SQLHSTMT stmt, size_t line) {
    SQLRETURN end = SQL_NO_DATA;
    long rows = PrintRows(stmt, end);
    if (end == SQL_ERROR) {
        FOutput.Diagnostics(SQL_HANDLE_STMT, stmt, line);
        return false;
    }
    if (!FCsv && FHeadings) FOutput.Out() << "\n  " << rows << " record(s) selected.\n\n";
    return true;
}
