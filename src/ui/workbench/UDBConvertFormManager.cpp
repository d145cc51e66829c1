/*
 * Opens SQL forms for either database of a conversion as child windows through the pager. Each
 * title starts with a side prefix built from the factory's provider name and ends with what the
 * form shows. Every public entry builds its form with one TSqlForm creator and hands it to Open,
 * which ties the form's Closed signal to closing its child window.
 */
#include "ui/workbench/UDBConvertFormManager.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "db/UDBObjectFactory.h"
#include "ui/workbench/UMDIPager.h"
#include "ui/workbench/USqlForm.h"

QString TDBConvertFormManager::SidePrefix(TDBObjectFactory& factory, bool source) {
    return QString(source ? "Source " : "Target ") +
           QString::fromStdString(factory.GetDictionary().GetProviderName()) + ":";
}

void TDBConvertFormManager::Open(TSqlForm* form, const QString& title) {
    QMdiSubWindow* child = Pager().OpenForm(form, title);
    // When the pager returns no child window, nothing is connected; otherwise closing the form
    // closes its window.
    if (child) QObject::connect(form, &TSqlForm::Closed, child, &QMdiSubWindow::close);
}

void TDBConvertFormManager::NewSqlForm(TDBObjectFactory& factory, bool source) {
    Open(TSqlForm::CreateForFactory(factory), SidePrefix(factory, source) + " Query");
}

void TDBConvertFormManager::OpenSqlFile(TDBObjectFactory& factory, bool source, const std::string& fileName) {
    QString file = QString::fromStdString(fileName);
    Open(TSqlForm::CreateForFile(factory, file),
         SidePrefix(factory, source) + " " + QFileInfo(file).fileName());
}

void TDBConvertFormManager::OpenSqlStatement(TDBObjectFactory& factory, bool source, const std::string& sql) {
    // The whole statement text becomes part of the title.
    Open(TSqlForm::CreateForStatement(factory, QString::fromStdString(sql)),
         SidePrefix(factory, source) + " " + QString::fromStdString(sql));
}
