#pragma once
// Small helpers over the Qt controls of the wizard pages, shared by the pages and controllers.
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QObject;
class TDBDictionary;
class QTableWidget;
class QTableWidgetItem;

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList Texts(const std::vector<std::string>& texts);

// Gives the control its object name, the name the UI packages look it up by.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The item of that text (letter case ignored); an editable box shows any text; else no item.
void SetComboText(QComboBox* box, const std::string& text);
void FillCombo(QComboBox* box, const std::vector<std::string>& items);
QTableWidgetItem* CheckItem(bool checked);
QTableWidgetItem* ReadOnlyItem(const std::string& text);
std::string CellText(QTableWidget* grid, int row, int column);
// "Select All" and "Select None" check or uncheck column 0 of every row; connected for `context`.
void ConnectSelectButtons(QObject* context, QAbstractButton* all, QAbstractButton* none, QTableWidget* grid);
// The database's schemas in the list; a database without schemas shows neither label nor list.
void ShowSchemas(TDBDictionary& dictionary, QLabel* label, QComboBox* list);
// A box without text shows the message and takes the focus; false then.
bool RequireText(QComboBox* box, const char* message);
// Column 0 numbers the rows from 1, column i + 1 holds value i of each row under headers[i]; no
// column grows wider than 200 pixels and a wide grid opens at its first column.
void ShowNumberedRows(QTableWidget* grid, const QStringList& headers,
                      const std::vector<std::vector<std::string>>& rows);
