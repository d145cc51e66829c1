#pragma once
// TTableStructDlg: the structure of an existing table, read-only: its columns and the statements
// the table creator of its database kind makes for it.
#include <QDialog>
#include <string>

class TTableInfo;

class TTableStructDlg : public QDialog {
    Q_OBJECT
  public:
    TTableStructDlg(const TTableInfo& info, const std::string& sql, QWidget* parent = nullptr);
};
