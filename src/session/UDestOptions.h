#pragma once
// Destination options: where a conversion writes. TDestOptions describes one destination table
// (fields, formats, NULLIF texts, load type) and chooses its writer; TDestSetOptions is what a
// session holds, pointing its one destination options object at each destination table in turn.
#include <memory>
#include <string>
#include <vector>

#include "base/USettings.h"
#include "db/UNameValueList.h"
#include "session/UDataConvertModel.h"

class TDataWriter;
class TDBTableStruct;
class TDateFormatMatcher;
class TUniDBWriter;
class TSqlWriter;
class TConvertSessionObjectFactory;

struct TDestItemInfo {
    std::string Name;
    std::string Format;
    std::string NullIf;
    bool IsKey = false;
};

class TDestOptions : public TDataConvertModel {
  public:
    std::vector<std::string> DestFields;  // the destination field of each selected source column
    TNameValueList FieldFormats;
    TNameValueList FieldNullIfs;
    std::vector<std::string> KeyFields;
    bool ShareWriter = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;

    bool Equals(TDataConvertModel& other) override;

    virtual void ChooseWriter() = 0;
    // False when only the table is created ("Struct Only").
    virtual bool ConvertsData() { return true; }
    virtual std::string Description() = 0;
    virtual std::string DestName() = 0;
    virtual void SelectAllFieldsAutoDetect() = 0;

    // Refresh, then ChooseWriter.
    void PrepareConvert();
    TDataWriter* DataWriter() const { return FDataWriter; }
    void ClearFields();
    // Keeps a format only for a field of a date or time type.
    void AddField(const TDestItemInfo& info);
    // Keeps every non-empty format (loading).
    void AddFieldRaw(const TDestItemInfo& info);
    int FieldCount() const { return static_cast<int>(DestFields.size()); }
    std::string FieldName(int i) const { return DestFields.at(i); }
    std::string FieldFormat(int i) const { return FieldFormats.Value(FieldName(i)); }
    std::string FieldNullIf(int i) const { return FieldNullIfs.Value(FieldName(i)); }
    bool IsKeyField(int i) const;

  protected:
    // Whether the destination field is of a date or time type; fails for an unknown field.
    virtual bool IsDateTimeField(const std::string& name) = 0;
    void AddFieldEntries(const TDestItemInfo& info, bool keepFormat);

    TDataWriter* FDataWriter = nullptr;  // one of the writers the options own
};

class TDestSchemaOptions : public TDataConvertModel {
  public:
    TDestSchemaOptions();
    std::string Schema;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
};

class TDestTableOptions : public TDataConvertModel {
  public:
    std::string Schema;
    std::string Table;
    std::string LoadType;  // "Append", "Replace", "Update", "Upsert", "Struct Only"
    std::string UpdateKey;
    std::string SaveToSqlFile;
    std::string SqlToSqlEncoding;

    // "LoadType" is 0 to 3; an empty load type becomes "Replace"; others write no "LoadType".
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    // An absent "LoadType" reads as "Append"; any value but 0 to 3 fails, naming it.
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
};

class TTableDestOptions : public TDestOptions {
  public:
    TTableDestOptions();
    ~TTableDestOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    // Reads the destination table's structure, narrowed to DestFields.
    void Refresh() override;
    std::string Describe() override;
    void ChooseWriter() override;
    bool ConvertsData() override;
    std::string Description() override;
    std::string DestName() override;
    void SelectAllFieldsAutoDetect() override;

    std::string GetSchema() const { return FSchemaOptions.Schema; }
    void SetSchema(const std::string& schema);
    std::string GetTable() const { return FTableOptions.Table; }
    void SetTable(const std::string& table) { FTableOptions.Table = table; }
    std::string GetLoadType() const { return FTableOptions.LoadType; }
    void SetLoadType(const std::string& loadType) { FTableOptions.LoadType = loadType; }
    std::string GetUpdateKey() const { return FTableOptions.UpdateKey; }
    void SetUpdateKey(const std::string& key) { FTableOptions.UpdateKey = key; }
    std::string GetSqlFile() const { return FTableOptions.SaveToSqlFile; }
    std::string GetSqlEncoding() const { return FTableOptions.SqlToSqlEncoding; }
    TNameValueList FieldDBTypes() const;
    std::vector<std::string> AllFieldNames() const;
    TDBTableStruct& TableStruct() { return *FTableStruct; }
    TDateFormatMatcher& DateFormatMatcher() { return *FDateFormatMatcher; }

  protected:
    bool IsDateTimeField(const std::string& name) override;

  private:
    void LoadDestFields(const std::string& value);
    std::string DestFieldsValue() const;

    TDestSchemaOptions FSchemaOptions;
    TDestTableOptions FTableOptions;
    std::unique_ptr<TDBTableStruct> FTableStruct;
    std::unique_ptr<TDateFormatMatcher> FDateFormatMatcher;
    std::unique_ptr<TUniDBWriter> FDBWriter;
    std::unique_ptr<TSqlWriter> FSqlFileWriter;
};

// The load type of a "Tables To Tables" session: "Replace", "Append" or "Struct Only", or "Update" or
// "Upsert" by each table's primary key; how the tables it creates are named ("NameStyle":
// "Source" or "DB2", kept only when not the configured one); and how many tables load at once
// ("Parallel", kept once set).
class TDestBatchDBOptions : public TDataConvertModel {
  public:
    std::string LoadType;
    std::string NameStyle = DefaultNameStyle();
    static constexpr int MaxParallel = 99999;  // five digits, as a session file may give
    int Parallel = 1;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    // "0" reads as "Replace", "1" as "Append"; another number fails, naming it, and so does a
    // "Parallel" that is no whole number from 1.
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
};

// The pair of names of one item: the destination table, named after DestItem, and its source.
struct TReferableItems {
    std::string DestItem;
    std::string SourceItem;
};

class TDestSetContainOptions : public TDataConvertModel {
  public:
    virtual void PrepareItem(TDestOptions& options, const TReferableItems& items) = 0;
    virtual bool IsNewTable(const std::string&) { return false; }
    virtual std::string Description() = 0;
};

class TSchemaContainOptions : public TDestSetContainOptions {
  public:
    TSchemaContainOptions();

    std::vector<std::string> Tables;  // the destination schema's tables

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    // Re-reads the schema's table names.
    void Refresh() override;
    void PrepareItem(TDestOptions& options, const TReferableItems& items) override;
    bool IsNewTable(const std::string& name) override;
    std::string Description() override;

    TDestSchemaOptions& SchemaOptions() { return FSchemaOptions; }
    TDestBatchDBOptions& BatchOptions() { return FBatchOptions; }

  private:
    TDestSchemaOptions FSchemaOptions;
    TDestBatchDBOptions FBatchOptions;
};

class TDestSetOptions : public TDataConvertModel {
  public:
    TDestSetOptions(const std::string& itemType, TConvertSessionObjectFactory& factory);
    ~TDestSetOptions() override;

    std::string ItemType;
    TDestOptions& DestOptions() { return *FDestOptions; }

    virtual void PrepareItem(const TReferableItems& items) = 0;
    virtual std::string Description() = 0;

  protected:
    std::unique_ptr<TDestOptions> FDestOptions;
};

class T1ItemDestSetOptions : public TDestSetOptions {
  public:
    using TDestSetOptions::TDestSetOptions;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    void PrepareItem(const TReferableItems&) override {}
    std::string Description() override { return FDestOptions->Description(); }
};

class TNItemDestSetOptions : public TDestSetOptions {
  public:
    TNItemDestSetOptions(const std::string& itemType, TConvertSessionObjectFactory& factory);
    ~TNItemDestSetOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    void Refresh() override { FContainer->Refresh(); }
    void PrepareItem(const TReferableItems& items) override;
    std::string Description() override { return FContainer->Description(); }
    TDestSetContainOptions& Container() { return *FContainer; }

  private:
    std::unique_ptr<TDestSetContainOptions> FContainer;
};
