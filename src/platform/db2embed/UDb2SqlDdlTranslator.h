#pragma once
// Turns the syntax tree of a DB2 DDL statement into the SQLite statements that carry it out, the rows of the
// engine's catalog included. Expressions (defaults, CHECK conditions) and view queries go through
// TDb2SqlTranslator.
#include <string>
#include <vector>

#include "UDb2Sql.h"
#include "UDb2SqlTranslator.h"
#include "UDb2SqlTree.h"

namespace db2sql {

// A constraint's name in a unit: as written, or the number of a system-generated one.
struct TUnitName {
    std::string Text;
    int Generated = -1;
};

class TDb2SqlDdlTranslator {
  public:
    // New objects are owned by `owner`.
    TDb2SqlDdlTranslator(const TDb2SqlTranslator& translator, std::string owner)
        : FTranslator(translator), FOwner(std::move(owner)) {}
    // Each adds its statements to the unit t.
    void Translate(const TCreateTable& create, TTranslation& t) const;
    void Translate(const TAlterTable& alter, TTranslation& t) const;
    void Translate(const TCreateIndex& create, TTranslation& t) const;
    void Translate(const TCreateView& create, TTranslation& t) const;
    void Translate(const TCreateSchema& create, TTranslation& t) const;
    void Translate(const TSequenceDef& def, TTranslation& t) const;
    void Translate(const TDrop& drop, TTranslation& t) const;
    void Translate(const TTruncate& truncate, TTranslation& t) const;
    void Translate(const TRenameTable& rename, TTranslation& t) const;
    void Translate(const TDeclareTable& declare, TTranslation& t) const;
    // The column as the catalog records it: its default as SQLite text (empty for none or NULL) and as DB2
    // text.
    TColumnInfo CatalogColumn(const TColumnDef& def) const;

  private:
    const TDb2SqlTranslator& FTranslator;
    std::string FOwner;
    std::string Check(const TConstraint& check) const;
    // The row of a column in `catalog`, db2_columns or the declared tables' columns.
    std::string CatalogColumnRow(const std::string& catalog, const TName& table, const TColumnInfo& c,
                                 size_t colno) const;
    // The names of the keys, in order.
    std::vector<TUnitName> RecordKeys(TTranslation& t, const TName& table, const std::vector<TKey>& keys,
                                      bool withIndex) const;
    void AddColumn(TTranslation& t, const TName& table, const TColumnDef& def, size_t position) const;
    void RecordForeignKey(TTranslation& t, const TName& table, const TUnitName& name, const TConstraint& fk,
                          const TUnitName& parentKey) const;
    void AddForeignKey(TTranslation& t, const TName& table, const TConstraint& fk) const;
    void AddCheck(TTranslation& t, const TName& table, const TConstraint& check) const;
    void AlterColumn(TTranslation& t, const TName& table, const TColumnAlteration& change) const;
    static void DropConstraint(TTranslation& t, const TName& table, const TDroppedConstraint& drop);
    static void DropKeyClause(TTranslation& t, const TName& table, const TDroppedConstraint& drop);
    static void DropForeignKey(TTranslation& t, const TForeignKeyRef& fk);
    static void DropDeclared(TTranslation& t, const TName& name);
};

}  // namespace db2sql
