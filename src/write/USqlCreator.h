#pragma once
// TSqlCreator: the statements that write rows into a destination table (INSERT, UPDATE by key,
// the kind's upsert, TRUNCATE, DELETE) and the per-column decisions both the parameter form and
// the literal form share: parameter names, date expressions, number formats, NULL texts.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/UDBHelper.h"
#include "parse/UNumberFormatParser.h"
#include "read/UTableStruct.h"
#include "write/USqlTemplate.h"

class TSqlCreator {
  public:
    TSqlCreator();
    ~TSqlCreator();

    // Not owned; the dialect helper follows the structure's DBType.
    void SetTableStruct(TTableStruct* tableStruct);
    TTableStruct* TableStruct() const { return FTableStruct; }
    TDBHelper& Helper() const { return *FHelper; }

    // Parameter names, column classes, number formats and value expressions of the written columns.
    void Prepare();
    // Prepare, then the statement of the load type: UPDATE, the upsert, or INSERT.
    std::string BuildStatement();
    // As BuildStatement, with each column's value expression as a slot for its literal.
    TSqlTemplate BuildTemplate();
    // UPDATE by key and INSERT with slots for literals (after Prepare).
    TSqlTemplate UpdateTemplate() const;
    TSqlTemplate InsertTemplate() const;
    std::string InsertSql() const;
    // Prepare, then INSERT with plain ":param" markers.
    std::string InsertParamSql();
    std::string UpdateSql() const;
    std::string TruncateSql() const { return "truncate table " + QualifiedTable(); }
    std::string DeleteSql() const { return "delete from " + QualifiedTable(); }
    std::string QualifiedTable() const;

    // For Update and Upsert: fails, naming the key, when it is empty or a part of it (parts joined
    // with ",") names no written column, or when Update would leave no column to set.
    void CheckUpdateKey() const;
    // Written column positions of the update key, in key order.
    std::vector<int> KeyColumns() const;

    // Literal form: what stands in the statement for column i with this value (a literal, the
    // date function around a literal, or null). Raises when the value cannot be written.
    std::string ValueLiteral(int i, const std::string& value);

    // Plain decimal text of a number value of column i ("." separator, no grouping, exact digits),
    // in the number format the column's first value decided. A value wholly in parentheses is
    // negative. Raises when the value does not read as a number of that format.
    std::string ParseNumber(int i, const std::string& text);
    // Whether ParseNumber gives the text back as it is: a plain number, of a column that takes
    // numbers as written.
    bool TakesAsWritten(int i, std::string_view text) const;
    std::string ParseDateValue(const std::string& name, const std::string& text);
    static bool IsNullLike(const std::string& text);
    // IsNullLike for the value of a date column; counts the null-like dates among them, which
    // TakeReportLines reports.
    bool TakesDateAsNull(const std::string& text);
    // Counts one null-like date that TakesDateAsNull did not see.
    void NoteNullLikeDate(int count = 1) { FNullLikeDates += count; }
    std::vector<std::string> TakeReportLines();
    // A null-like text that is a date (1899-12-31, 1900-01-01, zero dates), not an empty value.
    static bool IsNullLikeDate(std::string_view text);
    bool MatchesNullIf(const std::string& name, const std::string& text) const;
    // "true", "yes", "1" and the like; raises for text that is no truth value.
    static bool ParseBoolean(const std::string& text);

    // The parameter of written column i: p1, p2, ... by position.
    const std::string& ParamName(int i) const { return FParamNames.at(i); }
    const std::vector<std::string>& ParamNames() const { return FParamNames; }
    TFieldType FieldType(int i) const;
    bool HasLobColumns() const { return !FLobColumns.empty(); }
    bool IsDateColumn(const std::string& name) const;
    bool IsNumericColumn(const std::string& name) const;
    bool IsLobColumn(const std::string& name) const;

    // Numeric columns by the source's field types, for structures without types of their own.
    void SetNumericTypedColumns(const TFieldTypeMap& types);
    // Date formats and numeric columns from sample rows (the SQL script writer).
    void DetectDateFormatsFromSamples(const TSampleRows& rows);

  private:
    const std::vector<std::string>& Columns() const { return FTableStruct->FieldNames; }
    void CheckKey(bool forUpdate) const;
    void BuildParamNames();
    void ClassifyColumns();
    void BuildValueExprs();
    // The expression of a date column around its marker: head + marker + tail.
    void DateExpr(int i, std::string& head, std::string& tail) const;
    // ParseNumber for a text that is not a plain number of a normal-format column.
    std::string ConvertNumber(int i, const std::string& text);
    std::string StatementText(const std::vector<std::string>& values) const;
    std::string InsertText(const std::vector<std::string>& values) const;
    std::string UpdateText(const std::vector<std::string>& values) const;
    std::string UpsertText(const std::vector<std::string>& values) const;
    std::vector<std::string> SlotMarks() const;

    TTableStruct* FTableStruct = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
    TNumberFormatParser FNumberParser;
    std::vector<std::string> FParamNames;
    std::vector<std::string> FDateColumns, FNumericColumns, FLobColumns;
    std::vector<std::string> FValueExprs;
    std::vector<std::string> FExprHeads, FExprTails;  // each value expression around its marker
    std::vector<TNumberFormat> FNumberFormats;
    struct TConvertedNumber {
        bool Valid = false;
        std::string Text, Number;
    };
    struct TConvertedNumbers {
        std::array<TConvertedNumber, 2> Entries;
        size_t Next = 0;
    };
    std::vector<TConvertedNumbers> FLastNumbers;  // by column: the last converted texts and their numbers
    std::vector<std::string> FNumericTypedColumns;
    int FNullLikeDates = 0;
};
