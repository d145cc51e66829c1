#pragma once
// The recursive-descent parser of the DB2 subset the engine speaks. Expressions, queries and data changes
// become syntax trees (UDb2SqlTree.h) that TDb2SqlTranslator turns into SQLite text; DDL statements become
// nodes that TDb2SqlDdlTranslator turns into SQLite text and catalog rows. Names are checked against the
// catalog here. Statements, queries and data change in UDb2SqlParser.cpp, expressions and data types in
// UDb2SqlExpressions.cpp, DDL in UDb2SqlDdl.cpp, sequences in UDb2SqlSequences.cpp.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UDb2Catalog.h"
#include "UDb2Sql.h"
#include "UDb2SqlDdlTranslator.h"
#include "UDb2SqlLexer.h"
#include "UDb2SqlTranslator.h"
#include "UDb2SqlTree.h"
#include "UDb2SqlTyping.h"

namespace db2sql {

// Deeper nesting than SQLite's own parser stack takes would fail there anyway.
constexpr int MaxNesting = 90;
// CUBE of more items than this would group the rows more than 4096 times.
constexpr size_t MaxCubeItems = 12;

class TDb2SqlParser {
  public:
    // With inlineMergeRow, a MERGE whose source is one row of parameters or constants refers to them
    // directly instead of joining a derived table; where that cannot be done the parser throws
    // TNotInlinable and the statement is parsed again without it.
    TDb2SqlParser(TDb2Catalog& catalog, const std::string& schema, const std::string& user,
                  std::vector<TToken> tokens, bool inlineMergeRow = false)
        : FCatalog(catalog),
          FSchema(schema),
          FUser(user),
          FTokens(std::move(tokens)),
          FInlineMergeRow(inlineMergeRow) {}
    struct TNotInlinable {};

    TTranslation Statement();

  private:
    TDb2Catalog& FCatalog;
    std::string FSchema, FUser;
    std::vector<TToken> FTokens;
    size_t FPos = 0;
    int FParams = 0;
    // Nesting of subqueries, parentheses and prefix operators: bounded so that deep input ends in an
    // error instead of exhausting the stack.
    int FDepth = 0;
    struct TNesting {
        explicit TNesting(TDb2SqlParser& parser) : Parser(parser) {
            if (++Parser.FDepth > MaxNesting) {
                --Parser.FDepth;
                throw StatementTooComplex();
            }
        }
        ~TNesting() { --Parser.FDepth; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;
        TDb2SqlParser& Parser;
    };
    int FAliasSeq = 0;
    std::map<int, TColumnInfo> FParamTargets;
    // References to special registers and functions whose value is not given by their arguments alone.
    int FVolatileRefs = 0;
    // Names this statement can see (columns of its tables, aliases) and the column names it refers to:
    // SQLite matches names without regard to case, DB2 does not, so a reference that matches only in
    // another case is refused here.
    std::set<std::string> FVisibleNames;
    std::vector<std::string> FColumnRefs;
    void NoteTable(const TTableInfo& table) {
        for (const auto& c : table.Columns) FVisibleNames.insert(c.Name);
    }
    void CheckColumnCase() const;
    // Column references (as emitted) that name DECIMAL columns, and names of other columns: a comparison
    // whose left side lacks the decimal collation takes it from a decimal column on its right.
    std::map<std::string, TDb2Type> FDecimalRefs;
    std::set<std::string> FOtherColumns;
    // Column references (as emitted) of SMALLINT and INTEGER columns, and names of other columns.
    std::set<std::string> FInt32Refs, FOtherThanInt32;
    bool IsInt32Ref(const std::string& sql) const {
        return FInt32Refs.count(sql) && !FOtherThanInt32.count(sql);
    }
    void NoteInt32Columns(const TTableInfo& table, const std::string& alias) {
        for (const auto& c : table.Columns) {
            if (IsInt32Kind(c.Type.Kind)) {
                FInt32Refs.insert(SqlIdent(alias) + "." + SqlIdent(c.Name));
                FInt32Refs.insert(SqlIdent(c.Name));
            } else {
                FOtherThanInt32.insert(SqlIdent(c.Name));
            }
        }
    }
    // The select list comes before FROM: its INTEGER and DECIMAL columns are known from a look at the tables
    // ahead.
    void NoteColumnsAhead();
    TColumnTypes FColumnTypes;
    void NoteDecimalColumns(const TTableInfo& table, const std::string& alias) {
        NoteInt32Columns(table, alias);
        FColumnTypes.Note(table, alias);
        for (const auto& c : table.Columns) {
            if (c.Type.Kind != EDb2Kind::Decimal) {
                FOtherColumns.insert(SqlIdent(c.Name));
                continue;
            }
            FDecimalRefs[SqlIdent(alias) + "." + SqlIdent(c.Name)] = c.Type;
            FDecimalRefs[SqlIdent(c.Name)] = c.Type;
        }
    }
    bool IsDecimalRef(const std::string& sql) const {
        return FDecimalRefs.count(sql) && !FOtherColumns.count(sql);
    }
    // SUM, MIN and MAX of a decimal column describe as decimals; their tables are known only after FROM.
    std::vector<std::pair<int, std::string>> FAggregateColumns;
    void TypeAggregateColumns() {
        for (const auto& [position, expr] : FAggregateColumns) {
            std::string fn = expr.substr(0, 4), arg = expr.substr(4, expr.size() - 5);
            if (arg.rfind("DISTINCT ", 0) == 0) arg.erase(0, 9);
            if (!IsDecimalRef(arg) || FResultTypes.count(position)) continue;
            TDb2Type type = FDecimalRefs.at(arg);
            if (fn == "SUM(") type.Length = 31;
            FResultTypes[position] = type;
        }
        FAggregateColumns.clear();
    }
    TDb2SqlTranslator FTranslator{FCatalog};
    TDb2SqlDdlTranslator FDdl{FTranslator, Upper(FUser)};
    int FSelectDepth = 0;
    bool FTopSelectDone = false;
    std::map<int, TDb2Type> FResultTypes;
    std::set<std::string> FCteNames;  // common table expressions named so far
    // The common table expression being defined, and whether its fullselect refers to itself.
    std::string FDefiningCte;
    bool FCteRecursive = false;
    // A recursive fullselect must combine its terms with UNION ALL (42925).
    void CheckRecursion(const TFullSelect& query) const;

    // --- token helpers ---
    const TToken& Peek(size_t ahead = 0) const { return FTokens[std::min(FPos + ahead, FTokens.size() - 1)]; }
    bool IsKw(const char* kw, size_t ahead = 0) const {
        return Peek(ahead).Type == ETok::Ident && Peek(ahead).Text == kw;
    }
    bool IsOp(const char* op, size_t ahead = 0) const {
        return Peek(ahead).Type == ETok::Op && Peek(ahead).Text == op;
    }
    bool AcceptKw(const char* kw) {
        if (!IsKw(kw)) return false;
        ++FPos;
        return true;
    }
    bool AcceptOp(const char* op) {
        if (!IsOp(op)) return false;
        ++FPos;
        return true;
    }
    [[noreturn]] void Fail(const std::string& expected) const {
        std::string after = FPos == 0 ? "" : FTokens[FPos - 1].Raw;
        throw SyntaxError(Peek().Raw, after, expected);
    }
    void ExpectKw(const char* kw) {
        if (!AcceptKw(kw)) Fail(kw);
    }
    void ExpectOp(const char* op) {
        if (!AcceptOp(op)) Fail(op);
    }
    bool IsName(size_t ahead = 0) const {
        return Peek(ahead).Type == ETok::Ident || Peek(ahead).Type == ETok::QIdent;
    }
    std::string Identifier() {
        if (!IsName()) Fail("<identifier>");
        return FTokens[FPos++].Text;
    }
    // A name this statement introduces (an alias or a column of a derived table).
    std::string DeclaredName() {
        std::string name = Identifier();
        FVisibleNames.insert(name);
        return name;
    }
    // A column of SET, optionally qualified by the target's correlation name.
    std::string TargetColumn() {
        std::string name = Identifier();
        return AcceptOp(".") ? Identifier() : name;
    }
    int64_t Integer() {
        if (Peek().Type != ETok::Number) Fail("<integer>");
        auto v = ParseInteger(FTokens[FPos].Text);
        if (!v) Fail("<integer>");
        ++FPos;
        return *v;
    }
    TName QualifiedName() {
        std::string first = Identifier();
        if (AcceptOp(".")) return {first, Identifier()};
        return {FSchema, first};
    }
    void ExpectEnd() {
        if (Peek().Type != ETok::End) Fail("END-OF-STATEMENT");
    }

    // --- statements ---
    TTranslation Query();
    TTranslation Insert();
    TTranslation Update();
    TTableInfo ChangedTable(TName& name, std::string& alias);
    TTranslation Delete();
    TTranslation Merge();
    static bool DecidedBeforeChanges(const std::vector<TMergeClause>& clauses);
    TTranslation Create();
    TCreateSchema CreateSchema();
    TCreateTable CreateTable();
    TAlterTable AlterTable();
    void RestartIdentity(TAlterTable& alter, const TColumnInfo& column);
    std::vector<std::string> KeyColumns();
    // Changes to existing tables (UDb2SqlAlter.cpp).
    TTranslation Rename();
    void AlterColumns(TAlterTable& alter, const TTableInfo& table);
    TColumnAlteration AlterColumn(const TName& table, const TColumnInfo& column,
                                  const std::string& definition);
    void DropConstraint(TAlterTable& alter);
    void DropKey(TAlterTable& alter, const TKey& key);
    bool CheckExists(const TName& table, const std::string& name);
    TConstraint References(const std::string& constraintName, const std::vector<std::string>& cols);
    TConstraint Check(const std::string& constraintName);
    void TableConstraint(TCreateTable& def, const std::string& constraintName);
    TColumnDef ColumnDefinition(TCreateTable& table, const std::vector<std::string>& existing);
    void ColumnDefault(TColumnDef& def);
    void IdentityColumn(TColumnDef& def);
    void CheckKeys(const TName& name, const std::vector<TColumnInfo*>& columns,
                   const std::vector<TKey>& keys);
    void ResolveForeignKey(TConstraint& fk, const TName& table, const std::vector<TColumnInfo>& columns,
                           const std::vector<TKey>& keys);
    TCreateIndex CreateIndex(bool unique);
    TCreateView CreateView(bool replace);
    // Sequences (UDb2SqlSequences.cpp): the options of CREATE or ALTER SEQUENCE as written.
    struct TSequenceOptions {
        std::optional<int64_t> Start, Increment, Min, Max, RestartWith;
        bool MinGiven = false, MaxGiven = false, Restart = false;  // MINVALUE or NO MINVALUE, ...
        std::optional<bool> Cycle;
    };
    int64_t SignedInteger();
    TSequenceOptions SequenceOptions(bool alter);
    static void ApplySequenceOptions(TSequenceInfo& seq, const TSequenceOptions& options, bool alter);
    TSequenceDef CreateSequence(bool replace);
    TSequenceDef AlterSequence();
    // NEXT VALUE FOR (next) or PREVIOUS VALUE FOR a sequence, after FOR.
    TExpr SequenceReference(bool next);
    // DECLARE GLOBAL TEMPORARY TABLE (UDb2SqlDeclare.cpp), DECLARE read.
    TTranslation DeclareTable();
    std::vector<TColumnDef> LikeColumns();
    std::vector<TColumnDef> QueryColumns();
    bool DeleteOrPreserveRows();
    TTranslation Drop();
    TTranslation Truncate();
    TTranslation SetStatement();

    // --- queries ---
    TFullSelect FullSelect();
    TSelectTerm SelectTerm();
    TSubSelect SubSelect();
    TSelectItem SelectItem(int position, bool describes);
    void NoteResultType(int column, const TExpr& value);
    std::vector<std::vector<TExpr>> ValuesClause();
    void OrderFetch(TFullSelect& query);
    std::vector<TOrderKey> OrderByList();
    std::unique_ptr<TWindow> WindowSpec();
    // GROUP BY: expressions, or grouping sets of them (ROLLUP, CUBE, GROUPING SETS, the grand total "()"),
    // the elements multiplied out.
    void GroupByClause(TSubSelect& select);
    std::vector<std::vector<size_t>> GroupingElement(std::vector<TExpr>& exprs);
    // An expression, or expressions in parentheses, that a ROLLUP or CUBE item or a grouping set groups by.
    std::vector<size_t> GroupingList(std::vector<TExpr>& exprs);
    // The position of e among the grouping expressions, which it joins when new.
    size_t GroupingExpression(std::vector<TExpr>& exprs, TExpr e);
    std::vector<TJoinedTable> FromClause();
    TJoinedTable TableRef();
    TTableRef TablePrimary();
    std::string OptionalAlias(bool allowColumns, std::vector<std::string>* columnsOut = nullptr);
    // A derived table of one VALUES row, "(VALUES (a, b)) AS x (c1, c2)", becomes a plain SELECT that
    // SQLite flattens into the statement instead of materializing it at each execution.
    bool AtSingleValuesRow() const;
    TTableRef SingleValuesRow();
    bool FSingleRowSource = false;  // the last derived table was one VALUES row
    // The MERGE source row referred to directly: its correlation name and its values by column.
    bool FInlineMergeRow, FParsingMergeSource = false;
    std::string FInlineAlias;
    std::map<std::string, std::string> FInlineSource;
    std::optional<std::string> InlinedSourceColumn(const std::vector<std::string>& parts) const;
    void CheckNotInlinedName(const std::string& correlation) const;
    std::vector<TCommonTable> WithClause();

    // --- expressions ---
    std::vector<TExpr> ExprList();
    TExpr ParseExpr();
    TExpr AndExpr();
    TExpr NotExpr();
    TExpr Predicate();
    TExpr Additive();
    TExpr Multiplicative();
    TExpr Unary();
    TExpr Primary();
    TExpr NumberLiteral(const std::string& text);
    TExpr CaseExpr();
    TExpr FunctionCall(const std::string& name);
    bool AcceptOption(TExpr& fn);
    TExpr ColumnRef(const std::string& first);
    std::string SpecialRegister(const std::string& reg);
    std::unique_ptr<TFullSelect> ParenthesizedQuery();

    // --- types and assignment ---
    TDb2Type DataType();
    // Remembers what a bare parameter marker is assigned to, for SQLDescribeParam.
    void NoteParamTarget(const std::string& value, const TColumnInfo& target) {
        if (value.size() > 1 && value[0] == '?' &&
            value.find_first_not_of("0123456789", 1) == std::string::npos)
            FParamTargets[std::stoi(value.substr(1))] = target;
    }
    // DEFAULT, or the value's expression.
    std::optional<TExpr> ValueOrDefault();
    TAssignment TargetValue(const TColumnInfo& column, std::optional<TExpr> value);
    void SetValue(std::vector<TAssignment>& set, const TColumnInfo& column, std::optional<TExpr> value);
    std::vector<TAssignment> SetList(const TTableInfo& table);
    std::vector<const TColumnInfo*> InsertTargets(const TTableInfo& table);
    std::vector<const TColumnInfo*> AllColumns(const TTableInfo& table);
    std::vector<std::string> ColumnNames(const TTableInfo& table);
    std::vector<TAssignment> InsertRow(const TTableInfo& table,
                                       const std::vector<const TColumnInfo*>& targets,
                                       std::vector<std::optional<TExpr>> values);
    TTableInfo RequireTable(const TName& name);
    const TColumnInfo& RequireColumn(const TTableInfo& table, const std::string& column);

    bool AtAlias() const {
        if (Peek().Type == ETok::QIdent) return true;
        return Peek().Type == ETok::Ident && !Reserved().count(Peek().Text);
    }
};

}  // namespace db2sql
