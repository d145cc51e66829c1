#pragma once
// TDestTableCreator: the destination table page's "New" button. Shows the create-table dialog
// filled from the item's source (the source table's description mapped for the destination, or
// the columns of a query) and creates the table the user confirms.
#include <memory>
#include <string>

class TCreateTableDlg;
class TDBObjectFactory;
class TSourceOptions;
class TTableCreator;

class TDestTableCreator {
  public:
    // The factories are not owned; the table creator is made for the destination's DB type.
    TDestTableCreator(TDBObjectFactory& sourceFactory, TDBObjectFactory& destFactory);
    ~TDestTableCreator();

    void SetSourceOptions(TSourceOptions* options) { FSourceOptions = options; }
    void SetDestSchema(const std::string& schema) { FDestSchema = schema; }
    // The suggested table name.
    void SetTableName(const std::string& name) { FTableName = name; }
    // Fills the dialog from the source and shows it modally; true when the table was created.
    bool Execute();
    std::string GetCreatedTableName() const;
    std::string GetCreatedSchema() const;
    // The dialog as Execute fills it, before it is shown.
    TCreateTableDlg& Prepare();

  private:
    void FillFromTable();
    void FillFromQuery();

    TDBObjectFactory& FSourceFactory;
    TDBObjectFactory& FDestFactory;
    std::unique_ptr<TTableCreator> FCreator;
    std::unique_ptr<TCreateTableDlg> FDialog;
    TSourceOptions* FSourceOptions = nullptr;
    std::string FDestSchema;
    std::string FTableName;
};
