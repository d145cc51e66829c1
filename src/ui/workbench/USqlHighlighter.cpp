#include "ui/workbench/USqlHighlighter.h"

#include <QFontDatabase>

namespace {

// Matched case-insensitively (see the constructor) and only as whole words, so "selection" or
// "orders" stays plain.
const char* const Keywords =
    "\\b(select|from|where|and|or|not|insert|into|values|update|set|delete|create|drop|alter|table|view|"
    "index|"
    "unique|primary|key|foreign|references|join|inner|left|right|outer|full|cross|on|as|group|by|order|"
    "having|"
    "union|all|distinct|top|in|is|null|like|between|exists|case|when|then|else|end|asc|desc|with|merge|using|"
    "matched|fetch|first|rows|only|commit|rollback|grant|revoke|default|constraint|pragma|limit|"
    "integer|int|smallint|bigint|varchar|char|decimal|numeric|date|time|timestamp|double|real|float|blob|"
    "clob)\\b";

QTextCharFormat Format(const QColor& color, bool bold = false, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(color);
    if (bold) format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

}  // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    auto ci = QRegularExpression::CaseInsensitiveOption;
    // Each later rule overwrites the formats of earlier ones, so a keyword inside quotes ends up
    // green. A doubled quote stays inside the text, and the closing quote is optional, so an
    // unclosed text is coloured to the line's end.
    FRules.push_back({QRegularExpression(Keywords, ci), Format(QColor(0, 0, 160), true)});
    FRules.push_back({QRegularExpression("\\b\\d+(\\.\\d+)?\\b"), Format(QColor(128, 0, 128))});
    FRules.push_back({QRegularExpression("'([^']|'')*'?"), Format(QColor(0, 110, 0))});
    FRules.push_back({QRegularExpression("--[^\n]*"), Format(Qt::gray, false, true)});
    FCommentFormat = Format(Qt::gray, false, true);
}

void TSqlHighlighter::highlightBlock(const QString& text) {
    for (const TRule& rule : FRules)
        for (auto it = rule.Pattern.globalMatch(text); it.hasNext();) {
            QRegularExpressionMatch match = it.next();
            setFormat(static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()),
                      rule.Format);
        }
    // Block comments may span lines: state 1 means "inside a comment" at the block's end.
    int start = previousBlockState() == 1 ? 0 : static_cast<int>(text.indexOf("/*"));
    while (start >= 0) {
        int end =
            static_cast<int>(text.indexOf("*/", start + (previousBlockState() == 1 && start == 0 ? 0 : 2)));
        int length = end < 0 ? static_cast<int>(text.length()) - start : end - start + 2;
        setFormat(start, length, FCommentFormat);
        setCurrentBlockState(end < 0 ? 1 : 0);
        if (end < 0) return;
        start = static_cast<int>(text.indexOf("/*", start + length));
    }
    setCurrentBlockState(0);
}

QFont SqlEditorFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({"Courier New", font.family()});
    return font;
}
