#pragma once
// The conversion wizards: a chain of pages over one session, ending in a summary and a run page.
// T1To1Wizard serves "Table To Table" and "Query To Table", TNTo1Wizard "Similar Tables To 1 Table",
// TNToNWizard "Tables To Tables". NewConvertWizard makes the right one for a kind.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TConvertTypeOptions;
class TConvertSession;
class TConvertUIPackage;
class TConvertSessionViewConfiguration;
class TWizardDlg;
class TSummaryDlg;
class TConvertDlg;
class TWizardWindow;
class QEventLoop;

class TConvertWizard {
  public:
    using TSteps = std::vector<std::pair<std::string, std::string>>;

    virtual ~TConvertWizard();
    TConvertWizard(const TConvertWizard&) = delete;
    TConvertWizard& operator=(const TConvertWizard&) = delete;

    // Shows the first page modally; returns when the wizard is closed.
    void Start();
    // Loads the session file into the pages and shows the summary page modally.
    void StartWithFile(const std::string& fileName);
    // StartWithFile without the modal loop: the file loaded, the summary page filled and shown.
    void OpenFile(const std::string& fileName);

    TConvertSession& Session() { return *FSession; }
    TConvertSessionViewConfiguration& ViewConfiguration() { return *FViewConfiguration; }
    TConvertUIPackage& UIPackage() { return *FUIPackage; }
    const std::vector<std::unique_ptr<TWizardDlg>>& Pages() const { return FPages; }
    const TSteps& Steps() const { return FSteps; }
    TWizardDlg& DestPage() { return *FDestPage; }
    TSummaryDlg& SummaryPage() { return *FSummaryPage; }
    TConvertDlg& RunPage() { return *FRunPage; }
    // The page shown now, or nullptr.
    TWizardDlg* CurrentPage() const;
    // The one window the pages show in.
    TWizardWindow& Window() { return *FWindow; }

    // The construction steps that need the kind's overrides; NewConvertWizard calls it.
    void Build();

  protected:
    explicit TConvertWizard(std::unique_ptr<TConvertTypeOptions> typeOptions);

    virtual void CreateSourcePages() = 0;
    virtual void CreateMapPages() {}
    virtual void SetStepNames() = 0;
    // Each UI package onto the page that holds its controls.
    virtual void BindPages();
    virtual void BeforeSession() {}
    virtual void AfterBindPages() {}
    virtual void DestPageNext();
    // The pages of a new session: its defaults.
    virtual void LoadNewSession();
    virtual void ShowLoaded();

    TWizardDlg& AddPage(std::unique_ptr<TWizardDlg> page);
    // Shows the page in the wizard's window.
    void ShowPage(TWizardDlg* page);
    void ShowSummary();
    void GoBack(TWizardDlg* page);
    void CloseAll();
    void StartRun();
    void AfterRun();
    TWizardDlg* NextPage(TWizardDlg* page) const;

    TConvertTypeOptions& TypeOptions() const { return *FTypeOptions; }
    void RunModal();

    std::unique_ptr<TConvertTypeOptions> FPendingTypeOptions;  // until the session takes them
    TConvertTypeOptions* FTypeOptions = nullptr;               // owned by the session
    std::unique_ptr<TConvertSession> FSession;
    std::unique_ptr<TConvertUIPackage> FUIPackage;
    std::unique_ptr<TConvertSessionViewConfiguration> FViewConfiguration;
    TSteps FSteps;
    std::unique_ptr<TWizardWindow> FWindow;
    std::vector<std::unique_ptr<TWizardDlg>> FPages;  // before the window that holds them
    TWizardDlg* FSourcePage = nullptr;
    TWizardDlg* FDestPage = nullptr;
    TSummaryDlg* FSummaryPage = nullptr;
    TConvertDlg* FRunPage = nullptr;
    bool FClosing = false;
    QEventLoop* FLoop = nullptr;
};

class T1To1Wizard : public TConvertWizard {
  public:
    explicit T1To1Wizard(std::unique_ptr<TConvertTypeOptions> typeOptions);

  protected:
    void CreateSourcePages() override;
    void SetStepNames() override;
    // A new Table To Table starts on the source table chosen in the main window's tree.
    void LoadNewSession() override;
    void SourcePageNext();
};

class TNTo1Wizard : public TConvertWizard {
  public:
    explicit TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> typeOptions);

  protected:
    void CreateSourcePages() override;
    void SetStepNames() override;
    void BeforeSession() override;
    void SourceSetPageNext();
};

class TNToNWizard : public TNTo1Wizard {
  public:
    explicit TNToNWizard(std::unique_ptr<TConvertTypeOptions> typeOptions);

  protected:
    void CreateMapPages() override;
    void SetStepNames() override;
    void BindPages() override;
    void BeforeSession() override {}
    void AfterBindPages() override;
    void DestPageNext() override;
    void ItemMapPageNext();

  private:
    TWizardDlg* FItemMapPage = nullptr;
};

// The wizard of a session kind ("TableToTable", ...), made from CreateFromKind(kind); fails for a
// kind no wizard serves.
std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& kind);
// The wizard of a session file's kind (by its extension), not yet loaded.
std::unique_ptr<TConvertWizard> NewConvertWizardForFile(const std::string& fileName);
