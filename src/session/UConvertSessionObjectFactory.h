#pragma once
// The session object factory: recognises session files, builds sessions and every per-type option
// object of them from its class tables. TConvertSessionObjectFactory holds the generic rules and the
// tables; TDBToDBSessionObjectFactory fills them for database-to-database conversion.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/UDataConvertModel.h"

class TConvertSession;
class TIniFileScope;
class TSourceOptions;
class TSourceSetOptions;
class TSourceSetChoiceOptions;
class TDestOptions;
class TDestSetOptions;
class TDestSetContainOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

// The session file held read once (see TIniFileScope) for its checks, logons and loading; fails
// saying why it cannot be a session: "session file: <name> not exists.", "session file: Cannot read
// file "<name>": Is a directory", "session file: <name> is not a session file (...)".
std::unique_ptr<TIniFileScope> OpenSessionFile(const std::string& fileName);

class TSessionObjectFactory {
  public:
    virtual ~TSessionObjectFactory() = default;
    virtual bool IsSessionFile(const std::string& fileName) = 0;
    virtual std::unique_ptr<TConvertSession> LoadSession(const std::string& fileName) = 0;
};

class TConvertSessionObjectFactory : public TSessionObjectFactory {
  public:
    ~TConvertSessionObjectFactory() override;

    // True when the extension, with its dot, is a registered one exactly (letter case counts).
    bool IsSessionFile(const std::string& fileName) override;
    // Recognises the kind from the file's type keys or its extension, builds and loads the session.
    std::unique_ptr<TConvertSession> LoadSession(const std::string& fileName) override;

    void RegisterSourceClass(const std::string& type, const std::string& role, const std::string& className);
    void RegisterDestClass(const std::string& type, const std::string& role, const std::string& className);
    std::string GetSourceTypeClass(const std::string& type, const std::string& role) const;
    std::string GetDestTypeClass(const std::string& type, const std::string& role) const;
    // The kind's setting, or four empty texts for an unknown kind.
    TSessionFileSetting GetSessionFileSetting(const std::string& kind) const;
    // The kind of an extension with its dot (any letter case), or empty.
    std::string GetConvertTypeByExt(const std::string& ext) const;
    static bool IsFileType(const std::string& type);
    // "tables" for "TableSet", "collections" for "MongoCollectionSet", else "files".
    static std::string GetSetItemNoun(const std::string& type);

    std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> typeOptions);
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& type);
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& itemType);
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& type);
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& itemType);

    virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
        const std::string& sourceType) = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
        const std::string& destType) = 0;
    virtual bool ShowNullIfColumn() { return true; }

  protected:
    // Fills the tables; the product's class calls it from its constructor.
    void Initialize();
    virtual void RegisterExtensions() = 0;
    virtual void RegisterSessionFileSettings() = 0;
    virtual void RegisterForms() = 0;
    virtual void RegisterClasses() = 0;
    void AddExtension(const std::string& ext, const std::string& kind);
    void AddSessionFileSetting(const std::string& kind, const TSessionFileSetting& setting);

  private:
    using TClassTable =
        std::map<std::string, std::map<std::string, std::string>>;  // role -> lower type -> class
    std::string TypeClass(const TClassTable& table, const std::string& type, const std::string& role,
                          const std::string& side) const;
    std::string SetTypeError(const std::string& operation, const TConvertTypeOptions& typeOptions) const;

    std::vector<std::pair<std::string, std::string>> FExtensions;
    std::map<std::string, TSessionFileSetting> FFileSettings;
    TClassTable FSourceClasses;
    TClassTable FDestClasses;
};

class TDBToDBSessionObjectFactory : public TConvertSessionObjectFactory {
  public:
    TDBToDBSessionObjectFactory();

    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
        const std::string& sourceType) override;
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
        const std::string& destType) override;
    bool ShowNullIfColumn() override { return false; }

  protected:
    void RegisterExtensions() override;
    void RegisterSessionFileSettings() override;
    void RegisterForms() override {}
    void RegisterClasses() override;
};

// Registers the session's option classes with the class registry under their qualified names.
void RegisterSessionClasses();
