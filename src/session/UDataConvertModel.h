#pragma once
// TDataConvertModel is the base of every option object of a session: each writes its keys into one
// section of the session file and reads them back. TConvertTypeOptions says which kind a session is;
// TSessionFileSetting carries a kind's extension, recent list key and section.
#include <memory>
#include <string>

#include "platform/os/UObject.h"

class TDataConvertModel : public TObject {
  public:
    virtual void SaveToFile(const std::string& fileName, const std::string& section) = 0;
    virtual void LoadFromFile(const std::string& fileName, const std::string& section) = 0;
    // Only ever called with an object of the same class.
    virtual bool Equals(TDataConvertModel& other) = 0;
    // Re-reads from the database whatever depends on the settings just loaded.
    virtual void Refresh() {}
    virtual std::string Describe();

    // The class name of the object ("TTableSourceOptions").
    std::string ClassName() const;
};

struct TSessionFileSetting {
    std::string RecentListKey;
    std::string FileFilter;
    std::string DefaultExt;  // without the dot
    std::string SectionName;
};

class TConvertTypeOptions : public TDataConvertModel {
  public:
    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;

    // SourceType is the text before the first "To", DestType the text after it.
    static std::unique_ptr<TConvertTypeOptions> CreateFromKind(const std::string& kind);
    // The sections a session file keeps its options in, in the order they are looked for.
    static constexpr const char* SessionSections[] = {"Load", "Unload", "Import", "Export", "Convert"};
    // The first of them the file has; empty when it has none (it is no session file).
    static std::string SessionSectionOf(const std::string& fileName);
    // The type keys of the file's first known section, or nothing when it has none or lacks a type.
    static std::unique_ptr<TConvertTypeOptions> CreateFromFile(const std::string& fileName);
    // A copy whose empty source or destination type is filled from the kind.
    std::unique_ptr<TConvertTypeOptions> Clone() const;
    std::string ToText() const;

    bool Is1To1() const;
    bool IsNTo1() const;
    bool IsNToN() const;
    // "SetType1To1", "SetTypeNTo1" or "SetTypeNToN" (empty for none of them).
    std::string SetType() const;
};

// A type text naming many items ("TableSet").
bool IsSetType(const std::string& type);
// The item type of a set type: the text before "Set" ("TableSet" gives "Table").
std::string ItemTypeOf(const std::string& setType);
