#pragma once
// TDBConvertFormManager: opens the SQL windows of the source or the target database as child
// windows, titled after the side and the database's provider.
#include <QString>
#include <string>

#include "ui/workbench/UFormManager.h"

class QWidget;
class TDBObjectFactory;
class TSqlForm;

class TDBConvertFormManager : public TMDIFormManager {
  public:
    using TMDIFormManager::TMDIFormManager;

    // An empty SQL window.
    void NewSqlForm(TDBObjectFactory& factory, bool source);
    // An SQL window with the file loaded.
    void OpenSqlFile(TDBObjectFactory& factory, bool source, const std::string& fileName);
    // A window that runs the statement at once and shows its rows.
    void OpenSqlStatement(TDBObjectFactory& factory, bool source, const std::string& sql);

    // "Source " or "Target " + the provider name + ":".
    static QString SidePrefix(TDBObjectFactory& factory, bool source);

  private:
    void Open(TSqlForm* form, const QString& title);
};
