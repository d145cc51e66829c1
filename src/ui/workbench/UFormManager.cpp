/*
 * TMDIFormManager owns a TMDIPager built over the given area and tab bar, and hands activation,
 * counting and closing to it unchanged.
 */
#include "ui/workbench/UFormManager.h"

#include "ui/workbench/UMDIPager.h"

TMDIFormManager::TMDIFormManager(QMdiArea& area, QTabBar& tabs)
    : FPager(std::make_unique<TMDIPager>(area, tabs)) {}

TMDIFormManager::~TMDIFormManager() = default;

void TMDIFormManager::ActivateForm(int index) {
    FPager->ActivateForm(index);
}

int TMDIFormManager::FormCount() const {
    return FPager->FormCount();
}

bool TMDIFormManager::CloseAllForms() {
    return FPager->CloseAllForms();
}
