#include "ui/workbench/UDBConvertFormManager.h"

#include <QFileInfo>
#include <QMdiArea>

#include "db/UDBObjectFactory.h"
#include "ui/workbench/UDataGridPanel.h"
#include "ui/workbench/UMDIPager.h"
#include "ui/workbench/UWorkbenchMessage.h"

namespace {

const char* const NoSqlWindow = "The SQL window is not part of this build yet.";

}  // namespace

QString TDBConvertFormManager::SidePrefix(TDBObjectFactory& factory, bool source) {
    return QString(source ? "Source " : "Target ") + QString::fromStdString(factory.GetDictionary().GetProviderName()) +
           ":";
}

void TDBConvertFormManager::NewSqlForm(TDBObjectFactory&, bool) {
    ShowMessage(nullptr, NoSqlWindow);
}

void TDBConvertFormManager::OpenSqlFile(TDBObjectFactory&, bool, const std::string&) {
    ShowMessage(nullptr, NoSqlWindow);
}

void TDBConvertFormManager::OpenSqlStatement(TDBObjectFactory& factory, bool source, const std::string& sql) {
    auto* panel = new TDataGridPanel;
    panel->SetFactory(factory);
    if (!Pager().OpenForm(panel, SidePrefix(factory, source) + " " + QString::fromStdString(sql))) return;
    panel->ShowData(sql);
}
