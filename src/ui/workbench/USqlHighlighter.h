#pragma once
// TSqlHighlighter: SQL colouring of the editors: keywords, quoted texts, numbers and comments.
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

class TSqlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit TSqlHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    struct TRule {
        QRegularExpression Pattern;
        QTextCharFormat Format;
    };
    std::vector<TRule> FRules;
    QTextCharFormat FCommentFormat;
};

// The fixed-width font of the SQL editors.
QFont SqlEditorFont();
