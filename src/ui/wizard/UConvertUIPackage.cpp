/*
 * Builds the eight UI packages of one wizard from the session's type options and can bind them all
 * to a single form. The six kind-dependent packages come from UIFactory. The rows-select and misc
 * packages are the same for every kind. The batch variant copies the item map's column layout onto
 * the run page's execute package and onto its batch grid when one exists.
 */
#include "ui/wizard/UConvertUIPackage.h"

#include "session/UDataConvertModel.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/UMapUIPackages.h"
#include "ui/wizard/UOutputUIPackages.h"

TConvertUIPackage::TConvertUIPackage(const TConvertTypeOptions& typeOptions)
    : FSourceArea(UIFactory::NewSourceAreaUIPackage(typeOptions)),
      FDestArea(UIFactory::NewDestAreaUIPackage(typeOptions)),
      FItemMap(UIFactory::NewItemMapUIPackage(typeOptions)),
      FFieldMap(UIFactory::NewFieldMapUIPackage(typeOptions)),
      FPreview(UIFactory::NewPreviewUIPackage(typeOptions)),
      FRows(std::make_unique<TConvertRowsSelectUIPackage>()),
      FRunOptions(std::make_unique<TConvertMiscUIPackage>()),
      FExecute(UIFactory::NewExecuteUIPackage(typeOptions)) {}

TConvertUIPackage::~TConvertUIPackage() = default;

void TConvertUIPackage::BindControls(QWidget* form) {
    for (TUIPackage* package : {FSourceArea.get(), FDestArea.get(), FItemMap.get(), FFieldMap.get(),
                                FPreview.get(), FRows.get(), FRunOptions.get(), FExecute.get()})
        package->BindControls(form);
}

void TBatchConvertUIPackage::ShareItemColumns() {
    auto* itemMap = dynamic_cast<TItemMapUIPackage*>(&ItemMap());
    auto* execute = dynamic_cast<TNItemConvertExecuteUIPackage*>(&Execute());
    // Either cast fails when the factory made other package types for this kind, and then nothing
    // is shared.
    if (!itemMap || !execute) return;
    execute->Columns = itemMap->Columns();
    if (execute->GridBatch) execute->GridBatch->Columns = itemMap->Columns();
}
