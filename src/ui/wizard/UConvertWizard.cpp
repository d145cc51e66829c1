/*
 * Drives the conversion wizards. Build first makes the pages in order: source, destination, an
 * optional item map, summary and run. It then wires their callbacks and binds the UI packages to
 * them. After that the session factory takes over the type options, and the view configuration
 * that joins session and controls is created. Start or StartWithFile runs a local event loop until
 * a page closes the wizard. The derived wizards differ in their source page, step names and
 * binding, and in which Next handlers validate and save a controller before moving on.
 */
#include "ui/wizard/UConvertWizard.h"

#include <QEventLoop>
#include <QPushButton>
#include <filesystem>

#include "base/UApp.h"
#include "base/ULogger.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/os/UErrors.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertPages.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UDataConvertController.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UWizardWindow.h"

namespace {

// Page callbacks run from the event loop, which must not see an exception: the error goes to the
// application's error display, or a message box when there is no application object.
template <class F>
void Guarded(F&& action) {
    // Only std::exception is caught; anything else still leaves the callback.
    try {
        action();
    } catch (const std::exception& e) {
        if (TApp::Exists())
            TApp::Instance().HandleException(e.what());
        else
            ShowError(QString::fromStdString(e.what()));
    }
}

}  // namespace

// FPendingTypeOptions is declared before FTypeOptions, so it is initialised first and get() reads
// the moved-in pointer until Build hands the options to the session.
TConvertWizard::TConvertWizard(std::unique_ptr<TConvertTypeOptions> typeOptions)
    : FPendingTypeOptions(std::move(typeOptions)),
      FTypeOptions(FPendingTypeOptions.get()),
      FWindow(std::make_unique<TWizardWindow>()) {}

// Members die in reverse declaration order, which would destroy FPages before FViewConfiguration
// and FUIPackage, so those two are reset by hand; FSession and FWindow still go afterwards by
// member order.
TConvertWizard::~TConvertWizard() {
    // The controllers go before the pages whose controls they hold.
    FViewConfiguration.reset();
    FUIPackage.reset();
    FPages.clear();
}

// Build runs apart from the constructor so the kind's virtual overrides take effect. The pages
// must exist before BindPages binds controls into them. The session takes ownership of the type
// options, so FTypeOptions is re-pointed at the session's copy before BeforeSession and the view
// configuration use it.
void TConvertWizard::Build() {
    const TConvertTypeOptions& type = *FTypeOptions;
    CreateSourcePages();
    // N-to-N kinds get the destination-set page and the others the single-destination page; both
    // are keyed by the destination type.
    FDestPage = &AddPage(UIFactory::NewDialog(type.DestType, type.IsNToN() ? "DestSet" : "Dest"));
    CreateMapPages();
    // These casts require the factory's Summary and Convert dialogs to be a TSummaryDlg and a
    // TConvertDlg.
    FSummaryPage = static_cast<TSummaryDlg*>(&AddPage(UIFactory::NewDialog(type.DestType, "Summary")));
    FRunPage = static_cast<TConvertDlg*>(&AddPage(UIFactory::NewDialog(type.SourceType, "Convert")));

    FDestPage->OnNext = [this](TWizardDlg*) { Guarded([&] { DestPageNext(); }); };
    // StartRun guards its own save and run, so this callback is not wrapped.
    FSummaryPage->OnNext = [this](TWizardDlg*) { StartRun(); };
    FSummaryPage->NextButton()->setText("Run");
    // Every page, the run page included, gets Back and Close; GoBack finds the page's predecessor
    // in FPages.
    for (auto& page : FPages) {
        page->OnBack = [this](TWizardDlg* p) { GoBack(p); };
        page->OnPageClose = [this](TWizardDlg*) { CloseAll(); };
    }
    // These callbacks use FViewConfiguration, which is only created further down, so they must not
    // fire before Build finishes.
    FRunPage->OnStop = [this] { FViewConfiguration->Stop(); };
    FRunPage->OnSaveSession = [this] { Guarded([&] { FViewConfiguration->SaveSession(); }); };
    FRunPage->OnCanClose = [this] { return FViewConfiguration->CanClose(); };
    FRunPage->OnView = [this] { Guarded([&] { FViewConfiguration->ViewResult(); }); };
    // The first page has no predecessor, so its Back button is hidden.
    FPages.front()->BackButton()->hide();

    FUIPackage = UIFactory::NewConvertUIPackage(type);
    AfterBindPages();
    BindPages();
    // The factory takes ownership of the pending options, leaving FPendingTypeOptions empty.
    FSession = UIFactory::SessionFactory().NewSession(std::move(FPendingTypeOptions));
    FTypeOptions = &FSession->TypeOptions();
    BeforeSession();
    FViewConfiguration = UIFactory::NewViewConfiguration(*FSession, *FUIPackage);

    SetStepNames();
    // Each page gets the whole step list and its own index. For example, page 2 of the N-to-N
    // wizard is "Map Items".
    for (size_t i = 0; i < FPages.size(); ++i) FPages[i]->SetSteps(FSteps, static_cast<int>(i));
}

// The single destination kinds: the item map has no page.
void TConvertWizard::BindPages() {
    // The field map shares the destination page, while rows, run options and preview share the
    // summary page.
    TConvertUIPackage& ui = *FUIPackage;
    ui.SourceArea().BindControls(FSourcePage);
    ui.DestArea().BindControls(FDestPage);
    ui.FieldMap().BindControls(FDestPage);
    for (TUIPackage* package : {&ui.Rows(), &ui.RunOptions(), &ui.Preview()})
        package->BindControls(FSummaryPage);
    ui.Execute().BindControls(FRunPage);
}

TWizardDlg& TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page) {
    FWindow->AddPage(page.get());
    FPages.push_back(std::move(page));
    return *FPages.back();
}

TWizardDlg* TConvertWizard::CurrentPage() const {
    TWizardDlg* page = FWindow->Page();
    // A page the window reports but has hidden counts as none.
    return page && page->isVisible() ? page : nullptr;
}

TWizardDlg* TConvertWizard::NextPage(TWizardDlg* page) const {
    // The last page and a page not in FPages both give nullptr.
    for (size_t i = 0; i + 1 < FPages.size(); ++i)
        if (FPages[i].get() == page) return FPages[i + 1].get();
    return nullptr;
}

void TConvertWizard::ShowPage(TWizardDlg* page) {
    FWindow->ShowPage(page);
}

void TConvertWizard::Start() {
    // The new session's defaults reach the controls before the first page is shown.
    LoadNewSession();
    ShowPage(FPages.front().get());
    RunModal();
}

void TConvertWizard::LoadNewSession() {
    FViewConfiguration->Mapper().LoadAll();
}

void TConvertWizard::StartWithFile(const std::string& fileName) {
    OpenFile(fileName);
    RunModal();
}

void TConvertWizard::OpenFile(const std::string& fileName) {
    TLog::GetLogger().Debug("Load session file: " + fileName);
    FViewConfiguration->LoadFile(fileName);
    ShowLoaded();
}

// Until a page closes the wizard (CloseAll).
void TConvertWizard::RunModal() {
    // After CloseAll, a second modal run returns at once instead of blocking on a loop that
    // nothing would quit.
    if (FClosing) return;
    QEventLoop loop;
    // CloseAll quits through FLoop, which is cleared once exec returns so that a later CloseAll
    // does not touch a loop that has gone.
    FLoop = &loop;
    loop.exec();
    FLoop = nullptr;
}

// This is the virtual hook for a loaded file; the base shows the summary page just as the
// destination page's Next does.
void TConvertWizard::ShowLoaded() {
    FSummaryPage->ShowSummary(*FSession);
    ShowPage(FSummaryPage);
}

void TConvertWizard::ShowSummary() {
    FSummaryPage->ShowSummary(*FSession);
    ShowPage(FSummaryPage);
}

void TConvertWizard::DestPageNext() {
    // The destination set is validated before the field map, and on either failure the page stays.
    // Only the field map is saved and notified here.
    if (!FViewConfiguration->DestSet().ValidateTree() || !FViewConfiguration->FieldMap().ValidateTree())
        return;
    FViewConfiguration->FieldMap().SaveAndNotify();
    ShowSummary();
}

void TConvertWizard::GoBack(TWizardDlg* page) {
    // The loop does not stop at the match, but each page sits once in FPages, so at most one page
    // is shown; Back on the first page does nothing.
    for (size_t i = 1; i < FPages.size(); ++i)
        if (FPages[i].get() == page) ShowPage(FPages[i - 1].get());
}

void TConvertWizard::CloseAll() {
    // FClosing makes repeated close callbacks act once: the window is hidden and the modal loop,
    // if running, ends.
    if (FClosing) return;
    FClosing = true;
    FWindow->hide();
    if (FLoop) FLoop->quit();
}

void TConvertWizard::StartRun() {
    // The run page is shown before saving so it is visible during the run. An error in SaveAll or
    // BeforeRun skips AfterRun. An error in Run still gets AfterRun before Guarded reports it.
    ShowPage(FRunPage);
    Guarded([&] {
        FViewConfiguration->SaveAll();
        FRunPage->BeforeRun();
        try {
            FViewConfiguration->Run();
        } catch (...) {
            AfterRun();
            throw;
        }
        AfterRun();
    });
}

// A batch run leaves its last item prepared; the pages and a later save show the first again,
// as loading the session does.
void TConvertWizard::AfterRun() {
    FRunPage->AfterRun();
    FViewConfiguration->ItemMap().AfterRun();
    TSourceSetOptions& sourceSet = FSession->SourceSetOptions();
    // Only multi-source kinds prepare an item, and only when the source set holds at least one.
    if (!TypeOptions().Is1To1() && sourceSet.ItemCount() > 0) sourceSet.PrepareItem(0);
}

// One to one ---------------------------------------------------------------------------------------

T1To1Wizard::T1To1Wizard(std::unique_ptr<TConvertTypeOptions> typeOptions)
    : TConvertWizard(std::move(typeOptions)) {}

void T1To1Wizard::CreateSourcePages() {
    // The single-source kinds take a plain source page keyed by the source type.
    FSourcePage = &AddPage(UIFactory::NewDialog(TypeOptions().SourceType, "Source"));
    FSourcePage->OnNext = [this](TWizardDlg*) { Guarded([&] { SourcePageNext(); }); };
}

void T1To1Wizard::SetStepNames() {
    FSteps = {{"Source", "Open Source"},
              {"Target", "Set Target"},
              {"Summary", "Summary"},
              {"Convert", "Convert Data"}};
}

void T1To1Wizard::LoadNewSession() {
    // A preselected table is taken only when the source options are table options and a source
    // factory exists; otherwise chosen stays empty and only the base load runs.
    auto* table = dynamic_cast<TTableSourceOptions*>(&FSession->SourceSetOptions().SourceOptions());
    TDBObjectFactory* factory = ConvertFactories().SourceFactory;
    std::string chosen = table && factory ? factory->GetDictionary().SelectedTable : "";
    if (!chosen.empty()) {
        // The table is set and refreshed before the base load, so the loaded controls already show
        // it.
        table->SetTable(chosen);
        table->Refresh();
    }
    TConvertWizard::LoadNewSession();
    if (!chosen.empty()) FViewConfiguration->SourceSet().NotifyChange(nullptr);  // the later pages follow
}

void T1To1Wizard::SourcePageNext() {
    TSourceSetController& sourceSet = FViewConfiguration->SourceSet();
    // The typed input is applied only after the tree validates; on failure the page stays.
    if (!sourceSet.ValidateTree()) return;
    sourceSet.ApplyTypedInputTree();
    ShowPage(FDestPage);
}

// Similar tables to one table ----------------------------------------------------------------------

TNTo1Wizard::TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> typeOptions)
    : TConvertWizard(std::move(typeOptions)) {}

void TNTo1Wizard::CreateSourcePages() {
    FSourcePage = &AddPage(UIFactory::NewDialog(TypeOptions().SourceType, "SourceSet"));
    FSourcePage->OnNext = [this](TWizardDlg*) { Guarded([&] { SourceSetPageNext(); }); };
}

void TNTo1Wizard::SetStepNames() {
    FSteps = {{"Open Source", "Open Source Set"},
              {"Target", "Set Target"},
              {"Summary", "Summary"},
              {"Convert", "Convert Data"}};
}

void TNTo1Wizard::BeforeSession() {
    // This is set before the view configuration is created, so its controls load the shared-writer
    // setting.
    FSession->DestSetOptions().DestOptions().ShareWriter = true;
}

// The first chosen table stands for all of them on the following pages.
void TNTo1Wizard::SourceSetPageNext() {
    TSourceSetController& sourceSet = FViewConfiguration->SourceSet();
    // Options are saved before validation, so the session holds what was typed even when the page
    // stays.
    sourceSet.SaveSessionOptions();
    if (!sourceSet.ValidateTree()) return;
    // Item 0 is prepared before SaveAndNotify, so the pages that follow are built from it.
    FSession->SourceSetOptions().PrepareItem(0);
    sourceSet.SaveAndNotify();
    ShowPage(FDestPage);
}

// Tables to tables ---------------------------------------------------------------------------------

TNToNWizard::TNToNWizard(std::unique_ptr<TConvertTypeOptions> typeOptions)
    : TNTo1Wizard(std::move(typeOptions)) {}

void TNToNWizard::CreateMapPages() {
    // Build calls this after the destination page is added, so the item map page falls between
    // destination and summary.
    FItemMapPage = &AddPage(std::make_unique<TItemMapDlg>());
    FItemMapPage->OnNext = [this](TWizardDlg*) { Guarded([&] { ItemMapPageNext(); }); };
}

void TNToNWizard::SetStepNames() {
    FSteps = {{"Open Source", "Open Source Set"},
              {"Target", "Set Target Set"},
              {"Map", "Map Items"},
              {"Summary", "Summary"},
              {"Convert", "Convert Data"}};
}

void TNToNWizard::BindPages() {
    // Unlike the base, the item map gets its own page and the preview package is bound to no page.
    TConvertUIPackage& ui = *FUIPackage;
    ui.SourceArea().BindControls(FSourcePage);
    ui.DestArea().BindControls(FDestPage);
    ui.FieldMap().BindControls(FDestPage);
    ui.ItemMap().BindControls(FItemMapPage);
    for (TUIPackage* package : {&ui.Rows(), &ui.RunOptions()}) package->BindControls(FSummaryPage);
    ui.Execute().BindControls(FRunPage);
}

void TNToNWizard::AfterBindPages() {
    // A batch run's view shows the last item processed, hence the caption.
    FRunPage->ViewButton()->setText("View Last");
}

void TNToNWizard::DestPageNext() {
    // The checks are the same as the base's, but Next leads to the item map page instead of the
    // summary.
    if (!FViewConfiguration->DestSet().ValidateTree() || !FViewConfiguration->FieldMap().ValidateTree())
        return;
    FViewConfiguration->FieldMap().SaveAndNotify();
    ShowPage(FItemMapPage);
}

void TNToNWizard::ItemMapPageNext() {
    // The item map is saved and notified only after it validates, and then the summary is
    // refreshed and shown.
    if (!FViewConfiguration->ItemMap().ValidateTree()) return;
    FViewConfiguration->ItemMap().SaveAndNotify();
    ShowSummary();
}

// Creation -----------------------------------------------------------------------------------------

std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& kind) {
    std::unique_ptr<TConvertTypeOptions> type = TConvertTypeOptions::CreateFromKind(kind);
    std::unique_ptr<TConvertWizard> wizard;
    // The kinds are tested in this order; a kind matching none throws before any window is built.
    if (type->Is1To1())
        wizard = std::make_unique<T1To1Wizard>(std::move(type));
    else if (type->IsNToN())
        wizard = std::make_unique<TNToNWizard>(std::move(type));
    else if (type->IsNTo1())
        wizard = std::make_unique<TNTo1Wizard>(std::move(type));
    else
        throw EError("No wizard for session kind: " + kind);
    // Build runs only now that the derived object is complete, so its overrides apply.
    wizard->Build();
    return wizard;
}

std::unique_ptr<TConvertWizard> NewConvertWizardForFile(const std::string& fileName) {
    std::unique_ptr<TConvertTypeOptions> type = TConvertTypeOptions::CreateFromFile(fileName);
    // A file's own ConvertType wins; when the file yields no options or an empty type, the kind
    // comes from the file extension. Only the wizard is made, and the caller still loads the file
    // with StartWithFile or OpenFile.
    std::string kind = type && !type->ConvertType.empty()
                           ? type->ConvertType
                           : UIFactory::SessionFactory().GetConvertTypeByExt(
                                 std::filesystem::path(fileName).extension().string());
    return NewConvertWizard(kind);
}
