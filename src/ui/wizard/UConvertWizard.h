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

    // The construction steps that need the kind's overrides; NewConvertWizard calls it.
    void Build();

  protected:
    explicit TConvertWizard(std::unique_ptr<TConvertTypeOptions> typeOptions);

    virtual void CreateSourcePages() = 0;
    virtual void CreateMapPages() {}
    virtual void SetStepNames() = 0;
    virtual void BindPages() = 0;
    virtual void BeforeSession() {}
    virtual void AfterBindPages() {}
    virtual void DestPageNext(TWizardDlg* page);
    virtual void ShowLoaded();

    TWizardDlg& AddPage(std::unique_ptr<TWizardDlg> page);
    // Shows `next`, brings it to the front, hides `current`.
    void ShowPage(TWizardDlg* current, TWizardDlg* next);
    void ShowSummaryFrom(TWizardDlg* page);
    void GoBack(TWizardDlg* page);
    void CloseAll(TWizardDlg* page);
    void StartRun(TWizardDlg* page);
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
    std::vector<std::unique_ptr<TWizardDlg>> FPages;
    TWizardDlg* FSourcePage = nullptr;
    TWizardDlg* FDestPage = nullptr;
    TSummaryDlg* FSummaryPage = nullptr;
    TConvertDlg* FRunPage = nullptr;
    TWizardDlg* FModalPage = nullptr;
    bool FClosing = false;
    QEventLoop* FLoop = nullptr;
};

class T1To1Wizard : public TConvertWizard {
  public:
    explicit T1To1Wizard(std::unique_ptr<TConvertTypeOptions> typeOptions);

  protected:
    void CreateSourcePages() override;
    void SetStepNames() override;
    void BindPages() override;
    void SourcePageNext(TWizardDlg* page);
};

class TNTo1Wizard : public TConvertWizard {
  public:
    explicit TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> typeOptions);

  protected:
    void CreateSourcePages() override;
    void SetStepNames() override;
    void BindPages() override;
    void BeforeSession() override;
    void SourceSetPageNext(TWizardDlg* page);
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
    void DestPageNext(TWizardDlg* page) override;
    void ItemMapPageNext(TWizardDlg* page);

  private:
    TWizardDlg* FItemMapPage = nullptr;
};

// The wizard of a session kind ("TableToTable", ...), made from CreateFromKind(kind); fails for a
// kind no wizard serves.
std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& kind);
// The wizard of a session file's kind (by its extension), not yet loaded.
std::unique_ptr<TConvertWizard> NewConvertWizardForFile(const std::string& fileName);
