#pragma once
// TTaskSession and TConvertSession: the in-memory model of one conversion job. The session holds
// its six option objects in a fixed order, saves them to and loads them from a session file, and
// configures its one convert item for item i of the run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schema/UForeignKeyStep.h"
#include "schema/USchemaReport.h"
#include "session/UConvertItem.h"
#include "session/UDataConvertModel.h"

class TConvertSessionObjectFactory;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

// The recent session files of a recent list key ("TableSessions"), newest first (at most 10).
std::vector<std::string> RecentSessionFiles(const std::string& listKey);
// Moves (or adds) the file to the top of that recent list (also the SQL window's "SqlFileList").
void AddRecentSessionFile(const std::string& listKey, const std::string& fileName);

// Base of sessions: file name, the kind's file setting and its recent list.
class TTaskSession {
  public:
    virtual ~TTaskSession() = default;

    // Keeps a ".bak" copy of an existing file, adds the name to the recent list and writes every
    // option into a temporary file that then replaces the file (no half-written settings).
    virtual void SaveToFile(const std::string& fileName);
    // Adds the name to the recent list, then loads and refreshes every option object in order.
    virtual void LoadFromFile(const std::string& fileName);
    virtual bool Equals(TTaskSession& other) = 0;
    virtual void SaveOptions(const std::string& fileName) = 0;
    virtual bool IsBlank() = 0;
    virtual std::unique_ptr<TTaskSession> NewBlankCopy() = 0;
    virtual std::string Description() = 0;

    void SetFileSetting(const TSessionFileSetting& setting);
    const std::string& FileName() const { return FFileName; }
    std::string FileFilter() const { return FFileSetting.FileFilter; }
    std::string DefaultExt() const { return FFileSetting.DefaultExt; }
    std::string SectionName() const { return FFileSetting.SectionName; }
    // The section the options use: SectionName, or "Convert" when that is empty.
    std::string OptionSection() const;
    // The recent session files of the kind, newest first (at most 10).
    std::vector<std::string> RecentFiles() const;
    // A session without a file, or whose file loads into a blank copy that differs from it.
    bool IsModified();
    // The file name when there is one, else the description.
    std::string Title();

  protected:
    virtual void LoadOptions(const std::string& fileName) = 0;
    // Called after loading: fills an empty kind from the file's extension.
    virtual void AfterLoad(const std::string& fileName) = 0;

  private:
    void AddToRecentList(const std::string& fileName) const;

    TSessionFileSetting FFileSetting;
    std::string FFileName;
};

class TConvertSession : public TTaskSession {
  public:
    // Takes ownership of the type options; asks the factory for the set and item map options.
    TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions, TConvertSessionObjectFactory& factory);
    ~TConvertSession() override;

    bool Equals(TTaskSession& other) override;
    void SaveOptions(const std::string& fileName) override;
    bool IsBlank() override;
    std::unique_ptr<TTaskSession> NewBlankCopy() override;
    std::string Description() override;

    int GetItemCount();
    // Lines a run reports before its items: source tables it leaves out, or why it has none.
    std::vector<std::string> RunNotes();
    // Makes item `index` the configured item of both sets and points the convert item at it.
    void ConfigOne(int index);
    bool NeedConvert();
    void AfterConvertOne(int index);
    // What the configured item's destination lacks of its source; taken once.
    TSchemaReport TakeSchemaReport();
    // The steps after the run's items (foreign keys between its tables).
    TSchemaReport AfterConvertAll();
    // What those steps need to know of the items a lane's copy of the session ran, handed over
    // item by item in the items' order.
    TForeignKeyStep::TTables TakeLoadedTables();
    void AddLoadedTables(TForeignKeyStep::TTables tables);
    // The destination item `index` names once configured (the table created for "To Be Created"),
    // handed the same way; the window mode shows it after the run.
    std::string ConfiguredDest(int index);
    void SetConfiguredDest(int index, const std::string& dest);
    // Before the run: the tables its items write, named as the destination database stores them
    // (schema and table quoted; no schema is the connection's current one); none when they cannot
    // be known before the items are configured.
    std::optional<std::vector<std::string>> DestTables();
    // Before the run: the names of the bad files its items may write rejected rows to (perhaps
    // more than they do).
    std::vector<std::string> BadFiles();
    // How many items may run at once ("Parallel" of a Tables To Tables session); 1 for other kinds.
    int ParallelItems();
    // A session of the same kind with the options saved in `fileName` (not added to the recent
    // list), for a lane of a parallel run: its option objects use the databases that
    // ConvertFactories() gives the calling thread.
    std::unique_ptr<TConvertSession> LoadCopy(const std::string& fileName);
    std::string SourceItemName();
    std::string DestItemName();
    // SourceDescription of the configured item's source options.
    std::string CurrentSourceDescription();
    // "tables", "files", ...: the noun of the source type's items for progress texts.
    std::string SetItemNoun();
    // Handed to the source set options' SetChoiceValue after a run.
    void SetSucceededItems(const std::vector<std::string>& items);

    TConvertItem& Item() { return FItem; }
    TConvertTypeOptions& TypeOptions() { return *FTypeOptions; }
    TSourceSetOptions& SourceSetOptions() { return *FSourceSet; }
    TDestSetOptions& DestSetOptions() { return *FDestSet; }
    TItemMapOptions& ItemMapOptions() { return *FItemMap; }
    TConvertRowsSelectOptions& RowsSelectOptions() { return *FRowsSelect; }
    TConvertMiscOptions& MiscOptions() { return *FMisc; }

  protected:
    void LoadOptions(const std::string& fileName) override;
    void AfterLoad(const std::string& fileName) override;

  private:
    TConvertSessionObjectFactory& FFactory;
    std::unique_ptr<TConvertTypeOptions> FTypeOptions;
    std::unique_ptr<TSourceSetOptions> FSourceSet;
    std::unique_ptr<TDestSetOptions> FDestSet;
    std::unique_ptr<TItemMapOptions> FItemMap;
    std::unique_ptr<TConvertRowsSelectOptions> FRowsSelect;
    std::unique_ptr<TConvertMiscOptions> FMisc;
    std::vector<TDataConvertModel*> FModels;  // the six option objects in save, load and compare order
    TConvertItem FItem;
};
