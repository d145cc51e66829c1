/*
 * Finds a form's control by object name at any depth below the form; when a required one is
 * missing, or the form is null, it throws EError.
 */
#include "ui/wizard/UUIPackage.h"

#include "platform/os/UErrors.h"

QWidget* FindControl(QWidget* form, const char* name, bool required) {
    QWidget* control = form ? form->findChild<QWidget*>(QString::fromUtf8(name)) : nullptr;
    if (!control && required) {
        std::string formName = form ? form->objectName().toStdString() : "";
        throw EError("Can not find '" + std::string(name) + "' in '" + formName + "'");
    }
    return control;
}
