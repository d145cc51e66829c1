#pragma once
// TDBFieldTypeMap turns column type texts of one kind of database into those of another, through
// a neutral type vocabulary; the length part of a type is carried over and adjusted per kind.
#include <map>
#include <string>

#include "db/UNameValueList.h"

class TDBFieldTypeMap {
  public:
    TDBFieldTypeMap();

    // Selects the source list of the kind; an unknown kind keeps the previous selection.
    void SetSourceDBType(const std::string& dbType);
    void SetDestDBType(const std::string& dbType);
    // The destination server's version text (only SQL Server destinations look at it); empty when
    // there is no destination database.
    void SetDestServerVersion(const std::string& versionText) { FDestServerVersion = versionText; }

    // column = type text, converted; types are kept (with same-kind repairs) when both DB types
    // are the same text.
    TNameValueList ConvertTypes(const TNameValueList& types) const;
    // Empty when no source or destination list is selected.
    std::string ConvertType(const std::string& typeText) const;

    // Lower-cased normalised DB type ("access", "db2", "mssql", ...).
    static std::string KindKey(const std::string& dbType);

  private:
    std::string NeutralName(const std::string& typeText, const std::string& baseName,
                            std::string& length) const;
    std::string AdjustLength(const std::string& typeText) const;
    std::string RepairSameKind(const std::string& typeText) const;
    std::string OldSqlServerType(const std::string& typeText) const;
    bool IsOldSqlServer() const;

    std::map<std::string, TNameValueList> FSourceLists;  // by kind key
    std::map<std::string, TNameValueList> FDestLists;
    const TNameValueList* FSourceList = nullptr;
    const TNameValueList* FDestList = nullptr;
    std::string FSourceDBType, FDestDBType;
    std::string FSourceKind, FDestKind;
    std::string FDestServerVersion;
};

// Base name of a type text: trimmed, lower case, cut before the first "(" unless it holds "(max)".
std::string TypeBaseName(const std::string& typeText);
// The integer between the first "(" and the next ")"; false when there is none or it is no integer.
bool TypeLength(const std::string& typeText, int& length);
