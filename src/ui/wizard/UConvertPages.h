#pragma once
// The source, destination and item map pages of the wizards: their controls under the names the
// UI packages look up. The controllers fill and read them.
#include "ui/wizard/UWizardDlg.h"

class TOpenTableDlg : public TWizardDlg {
    Q_OBJECT
  public:
    explicit TOpenTableDlg(QWidget* parent = nullptr);
};

class TOpenQueryDlg : public TWizardDlg {
    Q_OBJECT
  public:
    explicit TOpenQueryDlg(QWidget* parent = nullptr);
};

class TSelectSourceDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
  public:
    explicit TSelectSourceDBSchemaDlg(QWidget* parent = nullptr);
};

class TSetTableDlg : public TWizardDlg {
    Q_OBJECT
  public:
    explicit TSetTableDlg(QWidget* parent = nullptr);
};

class TSelectDestDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
  public:
    explicit TSelectDestDBSchemaDlg(QWidget* parent = nullptr);
};

class TItemMapDlg : public TWizardDlg {
    Q_OBJECT
  public:
    explicit TItemMapDlg(QWidget* parent = nullptr);
};
