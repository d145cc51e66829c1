#include "ui/wizard/UDataConvertView.h"

void TDataConvertView::RegisterEvent(QObject* control, const std::string& eventName) {
    FEvents.push_back({control->objectName().toStdString() + "." + eventName, control});
}

// Qt's signal blocking stands for detaching the handlers: the connections stay, nothing fires.
void TDataConvertView::SuspendEvents() {
    if (FSuspended) return;
    for (TEntry& entry : FEvents) entry.WasBlocked = entry.Control->blockSignals(true);
    FSuspended = true;
}

void TDataConvertView::ResumeEvents() {
    if (!FSuspended) return;
    // Backwards: a control registered twice gets back the state from before the first block.
    for (auto entry = FEvents.rbegin(); entry != FEvents.rend(); ++entry)
        entry->Control->blockSignals(entry->WasBlocked);
    FSuspended = false;
}

void TDataConvertView::Changed(QObject* sender) {
    if (OnChange) OnChange(sender);
}

std::vector<std::string> TDataConvertView::RegisteredEvents() const {
    std::vector<std::string> keys;
    for (const TEntry& entry : FEvents) keys.push_back(entry.Key);
    return keys;
}
