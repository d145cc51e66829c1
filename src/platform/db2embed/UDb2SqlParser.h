#pragma once
// The recursive-descent parser of the DB2 subset the engine speaks. It builds the syntax tree (UDb2SqlTree.h)
// from the tokens alone, with names as written: TDb2SqlBinder resolves them and TDb2SqlTranslator turns the
// bound tree into SQLite text. DDL statements are checked against the catalog as they are parsed.
// Statements, queries and data change in UDb2SqlParser.cpp, expressions and data types in
// UDb2SqlExpressions.cpp, DDL in UDb2SqlDdl.cpp, sequences in UDb2SqlSequences.cpp, savepoints
// and isolation in UDb2SqlTransactions.cpp, COMMENT ON in UDb2SqlComment.cpp.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UDb2Catalog.h"
#include "UDb2Sql.h"
#include "UDb2SqlLexer.h"
#include "UDb2SqlTree.h"
#include "UDb2SqlTyping.h"

namespace db2sql {

// Deeper nesting than SQLite's own parser stack takes would fail there anyway.
constexpr int MaxNesting = 90;
// CUBE of more items than this would group the rows more than 4096 times.
constexpr size_t MaxCubeItems = 12;

class TDb2SqlParser {
  public:
    // The catalog serves DDL only; the schema qualifies names written without one.
    TDb2SqlParser(TDb2Catalog& catalog, const std::string& schema, const std::string& user,
                  std::vector<TToken> tokens)
        : FCatalog(catalog), FSchema(schema), FUser(user), FTokens(std::move(tokens)) {}

    TStatement Statement();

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
    // References to special registers and functions whose value is not given by their arguments alone.
    int FVolatileRefs = 0;
    std::set<std::string> FDeclaredNames;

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
        FDeclaredNames.insert(name);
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
    // A name as written: Schema empty when not qualified.
    TName WrittenName() {
        std::string first = Identifier();
        if (AcceptOp(".")) return {first, Identifier()};
        return {"", first};
    }
    TName QualifiedName() {
        TName name = WrittenName();
        if (name.Schema.empty()) name.Schema = FSchema;
        return name;
    }
    void ExpectEnd() {
        if (Peek().Type != ETok::End) Fail("END-OF-STATEMENT");
    }

    // --- statements ---
    TFullSelect Query();
    TInsert Insert();
    TUpdate Update();
    // The table an UPDATE or DELETE changes, and its correlation name if written.
    void ChangedTable(TName& name, std::string& alias);
    TDelete Delete();
    TMerge Merge();
    TStatement Create();
    TCreateSchema CreateSchema();
    TCreateTable CreateTable();
    TAlterTable AlterTable();
    void RestartIdentity(TAlterTable& alter, const TColumnInfo& column);
    std::vector<std::string> KeyColumns();
    // Changes to existing tables (UDb2SqlAlter.cpp).
    TRenameTable Rename();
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
    TDeclareTable DeclareTable();
    std::vector<TColumnDef> LikeColumns();
    std::vector<TColumnDef> QueryColumns();
    bool DeleteOrPreserveRows();
    TStatement Drop();
    TStatement Truncate();
    // COMMENT ON (UDb2SqlComment.cpp), ON read; Remarks reads "IS 'text'".
    TTranslation Comment();
    std::string Remarks();
    TTranslation SetStatement();
    // Savepoints and isolation (UDb2SqlTransactions.cpp).
    TTranslation Savepoint();
    TTranslation ReleaseSavepoint();
    TTranslation RollbackToSavepoint();  // after ROLLBACK [WORK] TO
    std::string SavepointName();
    bool AtIsolation() const;  // after SET
    void IsolationClause();    // of a query
    TTranslation SetIsolation();
    TTranslation SetLockTimeout();

    // --- queries ---
    TFullSelect FullSelect();
    TSelectTerm SelectTerm();
    TSubSelect SubSelect();
    TSelectItem SelectItem(int position);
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
    // The position of e among the grouping expressions, which it joins.
    static size_t GroupingExpression(std::vector<TExpr>& exprs, TExpr e);
    std::vector<TJoinedTable> FromClause();
    TJoinedTable TableRef();
    TTableRef TablePrimary();
    std::string OptionalAlias(bool allowColumns, std::vector<std::string>* columnsOut = nullptr);
    // A derived table of one VALUES row, "(VALUES (a, b)) AS x (c1, c2)", becomes a plain SELECT that
    // SQLite flattens into the statement instead of materializing it at each execution.
    bool AtSingleValuesRow() const;
    TTableRef SingleValuesRow();
    bool FSingleRowSource = false;  // the last derived table was one VALUES row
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
    // DEFAULT, or the value's expression.
    std::optional<TExpr> ValueOrDefault();
    // "(a, b, ...)": columns named by INSERT.
    std::vector<std::string> TargetList();
    // The values of one row of INSERT, in the order written.
    std::vector<TAssignment> InsertValues();
    // The assignments after SET, "c = x" or "(c, d) = (x, y)", the columns as written.
    std::vector<TAssignment> SetList();
    TTableInfo RequireTable(const TName& name) { return CatalogTable(FCatalog, name.Schema, name.Name); }
    static const TColumnInfo& RequireColumn(const TTableInfo& table, const std::string& column) {
        return TableColumn(table, column);
    }

    bool AtAlias() const {
        if (Peek().Type == ETok::QIdent) return true;
        return Peek().Type == ETok::Ident && !Reserved().count(Peek().Text);
    }
};

}  // namespace db2sql
