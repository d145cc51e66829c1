#pragma once
// UI packages: small objects that look a page's controls up by their object names, so that
// controllers and pages only share those names.
#include <QString>
#include <QWidget>
#include <string>

#include "platform/os/UObject.h"

class TUIPackage : public TObject {
  public:
    virtual void BindControls(QWidget* form) = 0;
};

// The base of the packages of one area; an empty one stands for an area a kind does not have.
class TPartUIPackage : public TUIPackage {
  public:
    void BindControls(QWidget*) override {}
};

// The form's descendant of that name and class. A required control that is missing fails with
// "Can not find '<name>' in '<form name>'"; an optional one gives nullptr.
QWidget* FindControl(QWidget* form, const char* name, bool required);
template <class T>
T* FindControlAs(QWidget* form, const char* name, bool required = true) {
    QWidget* control = FindControl(form, name, required);
    T* typed = qobject_cast<T*>(control);
    if (control && !typed) FindControl(nullptr, name, true);  // wrong class: reported as missing
    return typed;
}
