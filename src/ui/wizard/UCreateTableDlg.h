#pragma once
// TCreateTableDlg: the "Create Table" dialog. The user designs a table (columns, keys, indexes),
// sees the statements it gives and creates it through a table creator; also shows an existing
// table's structure read-only.
#include <QDialog>
#include <string>

#include "db/UNameValueList.h"
#include "db/UTableInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
class TDBDictionary;
class TTableCreator;

class TCreateTableDlg : public QDialog {
    Q_OBJECT
  public:
    // Columns of the grids.
    enum { colName, colType, colDefault, colNotNull, colPrimaryKey, colAutoIncrement };
    enum { colIndexName, colIndexColumns, colIndexType };

    explicit TCreateTableDlg(QWidget* parent = nullptr);

    // Hides the insert and delete buttons; OK then only closes.
    void SetViewOnly(bool viewOnly);
    // Not owned. Data types and the optional grid columns follow what the creator supports.
    void SetTableCreator(TTableCreator* creator);
    void SetSchemas(TDBDictionary& dictionary);
    void SetSchema(const std::string& name);
    std::string GetSchema() const;
    void SetTableName(const std::string& name);
    std::string GetTableName() const;
    // column name = type text (empty for the creator's default type).
    void SetColumnList(const TNameValueList& list) { FColumnList = list; }
    void FillFromColumnList();
    void FillFromTableInfo(const TTableInfo& info);
    // The table description the grids give.
    TTableInfo BuildTableInfo() const;
    // True once the table was created.
    bool Created() const { return FCreated; }

    void ViewSql();
    void ViewForm();
    void InsertRow(QTableWidget* grid);
    void DeleteRow(QTableWidget* grid);
    // Validates, creates the table and closes on success.
    void CreateAndClose();

  private:
    bool Validate();
    bool ValidateColumns();
    bool ValidateIndexes();
    bool Fail(const QString& message, QTableWidget* grid, int row, int column);
    void ClearGrids();
    std::string UniqueName(const std::string& name) const;
    void AddColumn(const std::string& name, const std::string& type, const std::string& defaultValue,
                   bool notNull, bool primaryKey, bool autoIncrement);
    void AddIndex(const std::string& name, const std::string& columns, const std::string& type);
    void InitColumnRow(int row);
    void InitIndexRow(int row);
    void OnColumnItemChanged(int row, int column);

    QLabel* FSchemaLabel;
    QComboBox* FSchema;
    QLineEdit* FTableName;
    QTabWidget* FPages;
    QWidget* FDesignPanel;
    QWidget* FSqlPanel;
    QTableWidget* FColumns;
    QTableWidget* FIndexes;
    QPlainTextEdit* FSql;
    QToolButton* FViewButton;
    QList<QWidget*> FEditButtons;
    TTableCreator* FCreator = nullptr;
    TNameValueList FColumnList;
    bool FViewOnly = false;
    bool FCreated = false;
};
