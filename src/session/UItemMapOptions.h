#pragma once
// Item map options: for each conversion item, which source table goes into which destination table
// with which field map. "Tables To Tables" sessions keep the list of table pairs and one field map
// per table, and create the destination tables marked "To Be Created".
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/UNameValueList.h"
#include "schema/UDestNameMapper.h"
#include "schema/UForeignKeyStep.h"
#include "schema/USchemaReport.h"
#include "session/UDataConvertModel.h"
#include "session/USessionValues.h"

class TSourceSetOptions;
class TDestSetOptions;
class TSourceOptions;
class TDestOptions;
class TCreateDestTableCommand;
class TSchemaContainOptions;
class TConvertSessionObjectFactory;

class TItemMapOptions : public TDataConvertModel {
  public:
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { FSourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { FDestSet = destSet; }
    virtual int ItemCount();
    virtual void ConfigOne(int index) = 0;
    virtual void AfterConvertOne(int) {}
    // What the destination of the current item lacks of its source (keys, indexes, defaults).
    virtual TSchemaReport TakeSchemaReport() { return {}; }
    // Before the run's first item and after its last: the steps over all its tables (the foreign
    // keys between them are set aside for the loads, then added).
    virtual TSchemaReport BeforeConvertAll() { return {}; }
    virtual TSchemaReport AfterConvertAll() { return {}; }
    // The tables the items loaded so far, for the steps after the run: taken from a lane's copy of
    // the session, added to the session that runs those steps.
    virtual TForeignKeyStep::TTables TakeLoadedTables() { return {}; }
    virtual void AddLoadedTables(TForeignKeyStep::TTables) {}
    // The destination the n-th item names after it was configured (a created table's name), handed
    // from a lane's copy of the session to the session itself; empty for kinds without one per item.
    virtual std::string ConfiguredDest(int) { return {}; }
    virtual void SetConfiguredDest(int, const std::string&) {}
    // Before the run: the schema (empty: the connection's own) and name of each table the items
    // write; none when they cannot be known before the items are configured.
    virtual std::optional<std::vector<std::pair<std::string, std::string>>> DestTables();
    std::vector<TItemMapItem>& Items() { return FItems; }
    TSourceSetOptions* SourceSet() const { return FSourceSet; }
    TDestSetOptions* DestSet() const { return FDestSet; }

  protected:
    TSourceSetOptions* FSourceSet = nullptr;
    TDestSetOptions* FDestSet = nullptr;
    std::vector<TItemMapItem> FItems;
};

// Kinds whose settings all live in the source and destination sets.
class TKeylessItemMapOptions : public TItemMapOptions {
  public:
    void SaveToFile(const std::string&, const std::string&) override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(TDataConvertModel&) override { return true; }
};

class T1To1ItemMapOptions : public TKeylessItemMapOptions {
  public:
    void ConfigOne(int) override {}
};

// "Similar Tables To 1 Table": every chosen table through the one writer of the first item.
class TNTo1ItemMapOptions : public TKeylessItemMapOptions {
  public:
    void ConfigOne(int index) override;
};

class TItemMapSourceColumnOptions : public TDataConvertModel {
  public:
    void SetShared(std::vector<TItemMapItem>* items, TSourceSetOptions* sourceSet);
    void SaveToFile(const std::string&, const std::string&) override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(TDataConvertModel&) override { return true; }
    // One included item per name, without a destination.
    void SetItems(const std::vector<std::string>& names);
    std::vector<std::string> ItemNames() const;

  protected:
    std::vector<TItemMapItem>* FItems = nullptr;
    TSourceSetOptions* FSourceSet = nullptr;
};

class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
  public:
    // "SelectedItems", else "SelectedTables", else "Tables".
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
};

class TItemMapDestColumnOptions : public TDataConvertModel {
  public:
    void SetShared(std::vector<TItemMapItem>* items, TSourceSetOptions* sourceSet, TDestSetOptions* destSet);
    void SaveToFile(const std::string&, const std::string&) override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(TDataConvertModel&) override { return true; }
    virtual void ApplyFieldMap(const std::string&) {}
    virtual std::string ResolveDestName(const std::string& name) { return name; }
    // The name of a table to be created for a source table, in the session's name style.
    virtual std::string NewTableName(const std::string& sourceName) { return sourceName; }
    virtual void AfterConvertItem() {}
    virtual TSchemaReport TakeSchemaReport() { return {}; }
    // The destination tables of the run's items, before the first.
    virtual TSchemaReport BeforeConvertAll(const std::vector<std::string>&) { return {}; }
    virtual TSchemaReport AfterConvertAll() { return {}; }
    virtual TForeignKeyStep::TTables TakeLoadedTables() { return {}; }
    virtual void AddLoadedTables(TForeignKeyStep::TTables) {}

  protected:
    std::vector<TItemMapItem>* FItems = nullptr;
    TSourceSetOptions* FSourceSet = nullptr;
    TDestSetOptions* FDestSet = nullptr;
};

// One entry of a field map string: "-1;source;dest;format;-1".
struct TFieldMapEntry {
    bool Selected = false;
    std::string Source;
    std::string Dest;
    std::string Format;
    bool IsKey = false;
};

// Turns the field selection of the current item into a field map string and back.
class TFieldsMapStringTranslator {
  public:
    // One entry per source column, from the source selection and the destination fields.
    static std::vector<TFieldMapEntry> Capture(TSourceOptions& source, TDestOptions& dest);
    static std::string Join(const std::vector<TFieldMapEntry>& entries);
    // Clears both sides, then selects and adds the fields the string marks as selected.
    static void Apply(const std::string& text, TSourceOptions& source, TDestOptions& dest);
};

class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions {
  public:
    TTableItemMapDestColumnOptions();
    ~TTableItemMapDestColumnOptions() override;

    TNameValueList FieldsMaps;  // source table name = field map string
    bool NewTable = false;

    // "TableMaps", then "FieldsMaps"; refuses names that the formats cannot keep.
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    void ApplyFieldMap(const std::string& sourceName) override;
    // Creates the table when the destination schema does not hold it yet.
    std::string ResolveDestName(const std::string& name) override;
    std::string NewTableName(const std::string& sourceName) override;
    // The created table's index statements, after its rows; notes the table for the foreign keys.
    void AfterConvertItem() override;
    TSchemaReport TakeSchemaReport() override { return FReport.Take(); }
    // Drops the foreign keys between the run's tables that exist.
    TSchemaReport BeforeConvertAll(const std::vector<std::string>& destTables) override;
    // Those keys again, and the foreign keys between the tables the run created and loaded.
    TSchemaReport AfterConvertAll() override;
    TForeignKeyStep::TTables TakeLoadedTables() override;
    void AddLoadedTables(TForeignKeyStep::TTables tables) override;

  private:
    TCreateDestTableCommand& Command();
    TForeignKeyStep& ForeignKeys();
    TSchemaContainOptions& Container() const;
    TNameStyle NameStyle() const;
    std::string CreateTable(const std::string& name);
    void CheckSavable() const;

    std::unique_ptr<TCreateDestTableCommand> FCommand;
    std::unique_ptr<TForeignKeyStep> FForeignKeys;
    TSchemaReport FReport;
    std::string FDestName;  // of the current item
    // Field maps whose names hold a separator of the format: source table = the column.
    std::map<std::string, std::string> FUnsavable;
};

class TNToNItemMapOptions : public TItemMapOptions {
  public:
    TNToNItemMapOptions(const TConvertTypeOptions& typeOptions, TConvertSessionObjectFactory& factory);
    ~TNToNItemMapOptions() override;

    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void SetDestSet(TDestSetOptions* destSet) override;
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    // Included items only.
    int ItemCount() override;
    void ConfigOne(int index) override;
    void AfterConvertOne(int index) override;
    TSchemaReport TakeSchemaReport() override;
    TSchemaReport BeforeConvertAll() override;
    TSchemaReport AfterConvertAll() override;
    TForeignKeyStep::TTables TakeLoadedTables() override;
    void AddLoadedTables(TForeignKeyStep::TTables tables) override;
    std::string ConfiguredDest(int n) override { return ItemDest(GetOriginIndex(n)); }
    void SetConfiguredDest(int n, const std::string& dest) override { SetItemDest(GetOriginIndex(n), dest); }
    // The included items' tables in the destination schema, those "To Be Created" by the name
    // they are created with.
    std::optional<std::vector<std::pair<std::string, std::string>>> DestTables() override;

    // The position in Items of the n-th included item.
    int GetOriginIndex(int n) const;
    // The item's destination table: its name, or for "To Be Created" the name it is created with.
    std::string DestTableName(int position);
    std::string ItemSource(int position) const { return FItems.at(position).Source; }
    std::string ItemDest(int position) const { return FItems.at(position).Dest; }
    void SetItemDest(int position, const std::string& name) { FItems.at(position).Dest = name; }
    TItemMapSourceColumnOptions& SourceColumns() { return *FSourceColumns; }
    TItemMapDestColumnOptions& DestColumns() { return *FDestColumns; }

  private:
    std::unique_ptr<TItemMapSourceColumnOptions> FSourceColumns;
    std::unique_ptr<TItemMapDestColumnOptions> FDestColumns;
};
