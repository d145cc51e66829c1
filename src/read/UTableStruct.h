#pragma once
// TTableStruct: the columns of one side of a conversion (names, field types, database type texts,
// date formats, NULL texts, load type, update key) and the detections that look at sample rows.
// TDBTableStruct reads them from a database table or query.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/UNameValueList.h"
#include "parse/UDateFormatParser.h"
#include "platform/dal/UDalProvider.h"
#include "platform/dal/UFieldType.h"

class TDBObjectFactory;

// Field name -> type; names compare without regard to case.
using TFieldTypeMap = std::map<std::string, TFieldType, TDalNameLess>;

class TTableStruct {
  public:
    TTableStruct();
    virtual ~TTableStruct();

    std::string DBType;           // kind whose date parser DateParser is
    TNameValueList DateFormats;   // column = date format, "auto detect", ...
    TNameValueList FieldNullIfs;  // column = text that means NULL
    std::vector<std::string> SampleNumericColumns;
    std::vector<std::string> AllFieldNames;  // every field, in result order
    TNameValueList FieldDBTypes;             // column = database type text
    TFieldTypeMap FieldTypes;
    std::vector<std::string> FieldNames;  // columns taking part, in conversion order
    std::string SchemaName;
    std::string TableName;
    std::string LoadType = "Replace";
    std::string UpdateKey;

    TDateFormatParser& DateParser() { return *FDateParser; }

    // Empties names, lists and types; LoadType "Replace"; DBType and the parser stay.
    void Clear();
    // A new parser when the kind changes (the base parser for an empty kind).
    void SetDBType(const std::string& kind);
    void SetFieldNames(const std::vector<std::string>& names) { FieldNames = names; }
    // Adds a field type; fails when the name is there already.
    void AddFieldType(const std::string& name, TFieldType type);
    // ftUnknown for a name without a type.
    TFieldType FieldType(const std::string& name) const;
    // name=ftXxx for every entry of FieldNames.
    TNameValueList FieldTypeNames() const;
    bool IsDateField(const std::string& name) const;
    // Some entry of DateFormats is "auto detect" (any case).
    bool NeedsAutoDetect() const;

    // Sets every "auto detect" format from the samples.
    void DetectAutoDetectFormats(const TSampleRows& rows);
    // DateFormats and SampleNumericColumns from the samples, for SQL script output.
    void DetectForSqlFile(const TSampleRows& rows);
    // FieldTypes from the samples, for sources without types of their own.
    void DetectFieldTypes(const TSampleRows& rows);

  private:
    std::unique_ptr<TDateFormatParser> FDateParser;
};

class TDBTableStruct : public TTableStruct {
  public:
    // Not owned; also sets DBType from the factory's kind.
    void SetFactory(TDBObjectFactory* factory);
    TDBObjectFactory* Factory() const { return FFactory; }
    // Field database types, names and field types of the table SchemaName.TableName.
    void FillStruct();
    // Field names and types of a query's result (no row is read).
    void FillStructBySql(const std::string& statement);

  private:
    void FetchFieldNamesAndTypes(const std::string& statement);
    TDBObjectFactory* FFactory = nullptr;
};

// Sample column tests: empty texts and "N/A" are skipped; true only when at least one value was
// looked at and all passed. False for a column beyond the first row.
bool IsNumericSample(const TSampleRows& rows, size_t column);
bool IsIntegerSample(const TSampleRows& rows, size_t column);
bool IsFloatSample(const TSampleRows& rows, size_t column);
// Some value (empty ones included) is 256 characters or longer.
bool IsLongTextSample(const TSampleRows& rows, size_t column);
