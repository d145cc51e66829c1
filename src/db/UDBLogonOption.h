#pragma once
// Logon settings: who logs on to which database, remembered in three places — the settings-store
// list of recent databases, a section of an ini file (session and logon files) and command-line
// parameters — and handed to a connection of the data access layer.
#include <memory>
#include <string>
#include <vector>

#include "db/UNameValueList.h"
#include "db/USSHConnectionOption.h"
#include "platform/dal/UDalProvider.h"
#include "platform/os/UObject.h"

class TUniConnection;

class TLogonOption : public TObject {
  public:
    std::string Password;  // plain while in memory
    bool SavePassword = false;
    bool PasswordEncrypted = false;
    std::string LastError;

    virtual std::string GetRegistryKey() const = 0;
    // True when the settings are complete; otherwise LastError says what is missing.
    virtual bool Validate() = 0;
    virtual void LoadFromRegistry(const std::string& name);
    virtual void SaveToRegistry(const std::string& name) const;
    virtual void LoadFromIni(const std::string& fileName, const std::string& section);
    virtual void SaveToIni(const std::string& fileName, const std::string& section) const;
    virtual std::string GetDBTypeName() const = 0;
    virtual void LoadFromParams(const TNameValueList& params) = 0;
    // The settings as command-line parameters ` name="value"`, password in plain.
    virtual std::string GetParamsText() const = 0;
    virtual std::string GetDescription() const { return ""; }
    // Whether saving writes the password (scrambled): only when asked to and there is one.
    bool StoresPassword() const { return SavePassword && !Password.empty(); }

    // List key + "\" + name, with every "\" of the name written "//".
    std::string GetServerKey(const std::string& name) const;
    // The remembered databases (subkeys of the list key except "LastTime"), names decoded.
    std::vector<std::string> GetServerList() const;
    std::string GetLastServer(const std::string& side) const;
    void SetLastServer(const std::string& side, const std::string& name) const;
};

class TDBLogonOption : public TLogonOption {
  public:
    TDBLogonOption() : SSH(std::make_unique<TSSHConnectionOption>()) {}

    std::string UseUnicode;  // handed to the connection's "UseUnicode" option as it stands
    bool UseSSH = false;
    std::unique_ptr<TSSHConnectionOption> SSH;
    std::string Username;

    std::string GetRegistryKey() const override;
    void LoadFromRegistry(const std::string& name) override;
    void SaveToRegistry(const std::string& name) const override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) const override;
    std::string GetDBTypeName() const override { return GetDBType(); }
    // "DBType: <type>, UseSSH: -1|0, UseUnicode: <text>"
    std::string GetDescription() const override;

    virtual void AssignFromConnection(const TUniConnection& connection) = 0;
    virtual void AssignToConnection(TUniConnection& connection) const = 0;
    // The connection options with which the kind's provider creates the database while connecting:
    // only the logon dialog's explicit choice asks for them, a logon never creates by itself.
    virtual TDalOptions CreateDatabaseOptions() const = 0;
    virtual std::string GetDBType() const = 0;
    // Whether a logon of this kind cannot go without a password (an Access file mostly has none).
    virtual bool NeedsPassword() const { return false; }
    virtual void AfterConnect(TUniConnection&) {}
    // user@server:port:database of the connection, empty parts left out.
    virtual std::string GetConnectionName(const TUniConnection& connection) const;

  protected:
    // The kind's own values, after the common ones.
    virtual void LoadKindFromRegistry(const std::string& key) = 0;
    virtual void SaveKindToRegistry(const std::string& key) const = 0;
    virtual void LoadKindFromIni(const std::string& fileName, const std::string& section) = 0;
    virtual void SaveKindToIni(const std::string& fileName, const std::string& section) const = 0;
};

// The generic connection name: user@server:port:database, empty parts left out.
std::string GenericConnectionName(const TUniConnection& connection);
// The full path an ini file is read and written under.
std::string ExpandIniFileName(const std::string& fileName);
// The trimmed value of `name`, or of `fallback` when that is empty.
std::string ParamWithFallback(const TNameValueList& params, const std::string& name,
                              const std::string& fallback);
// ` name="value"`
std::string ParamText(const std::string& name, const std::string& value);
