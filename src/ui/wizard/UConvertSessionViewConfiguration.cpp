#include "ui/wizard/UConvertSessionViewConfiguration.h"

#include "session/UConvertRowsOptions.h"
#include "session/UConvertSession.h"
#include "session/UDestOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USourceOptions.h"
#include "ui/wizard/UConvertRunOptionControllers.h"
#include "ui/wizard/UConvertSessionExecuteController.h"
#include "ui/wizard/UConvertSessionSaveLoadAgent.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UDataConvertController.h"

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* controller : FControllers) controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* controller : FControllers) controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::ValidateAll() {
    for (TDataConvertController* controller : FControllers)
        if (!controller->ValidateTree()) return false;
    return true;
}

template <class T>
T* TConvertSessionViewConfiguration::Keep(std::unique_ptr<T> controller) {
    T* kept = controller.get();
    FMapper->Add(kept);
    FControllers.push_back(std::move(controller));
    return kept;
}

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   TConvertUIPackage& package)
    : FSession(session), FPackage(package), FMapper(std::make_unique<TConvertSessionFormMapper>()) {
    FAgent = std::make_unique<TConvertSessionSaveLoadAgent>(*FMapper);
    const TConvertTypeOptions& type = session.TypeOptions();
    FSourceSet = Keep(UIFactory::NewSourceSetController(type));
    FDestSet = Keep(UIFactory::NewDestSetController(type));
    FItemMap = Keep(UIFactory::NewItemMapController(type));
    FFieldMap = Keep(UIFactory::NewFieldMapController(type));
    FPreview = Keep(UIFactory::NewPreviewController(type));
    FRows = Keep(std::make_unique<TConvertRowsSelectController>());
    FExecute = Keep(UIFactory::NewExcuteController(type));
    FRunOptions = Keep(std::make_unique<TConvertMiscController>());

    FSourceSet->OnChange = [this](QObject*) { SourceSetChanged(); };
    FDestSet->OnChange = [this](QObject*) { DestSetChanged(); };
    FFieldMap->OnChange = [this](QObject*) { FieldMapChanged(); };

    TSourceOptions& source = session.SourceSetOptions().SourceOptions();
    TDestOptions& dest = session.DestSetOptions().DestOptions();
    FAgent->SetSession(&session);
    FSourceSet->SetModel(&session.SourceSetOptions());
    FDestSet->SetModel(&session.DestSetOptions());
    FDestSet->SetSourceSet(&session.SourceSetOptions());
    FItemMap->SetModel(&session.ItemMapOptions());
    FFieldMap->SetSourceOptions(&source);
    FFieldMap->SetDestOptions(&dest);
    FPreview->SetOptions(&source, &dest);
    FRows->SetModel(&session.RowsSelectOptions());
    FExecute->SetSession(&session);
    FRunOptions->SetModel(&session.MiscOptions());

    FSourceSet->InitUI(&package.SourceArea());
    FDestSet->InitUI(&package.DestArea());
    FItemMap->InitUI(&package.ItemMap());
    FFieldMap->InitUI(&package.FieldMap());
    FPreview->InitUI(&package.Preview());
    FRows->InitUI(&package.Rows());
    if (auto* batch = dynamic_cast<TBatchConvertUIPackage*>(&package)) batch->ShareItemColumns();
    FExecute->InitUI(&package.Execute());
    FRunOptions->InitUI(&package.RunOptions());
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

void TConvertSessionViewConfiguration::SourceSetChanged() {
    FDestSet->OnSourceChanged();
    FItemMap->OnSourceChanged();
    FFieldMap->OnSourceChanged();
    FPreview->OnSourceChanged();
}

void TConvertSessionViewConfiguration::DestSetChanged() {
    FItemMap->OnDestChanged();
    FFieldMap->OnDestChanged();
}

void TConvertSessionViewConfiguration::FieldMapChanged() {
    FPreview->OnFieldMapChanged();
}

void TConvertSessionViewConfiguration::SaveAll() {
    FMapper->SaveAll();
}

void TConvertSessionViewConfiguration::LoadFile(const std::string& fileName) {
    FAgent->LoadFile(fileName);
}

bool TConvertSessionViewConfiguration::CanClose() {
    return FAgent->SaveOnClose();
}

void TConvertSessionViewConfiguration::SaveSession() {
    FAgent->SaveNow();
}

void TConvertSessionViewConfiguration::Run() {
    FExecute->Run();
}

void TConvertSessionViewConfiguration::Stop() {
    FExecute->Stop();
}

void TConvertSessionViewConfiguration::ViewResult() {
    FDestSet->ViewResult();
}

bool TConvertSessionViewConfiguration::Running() const {
    return FExecute->Running();
}
