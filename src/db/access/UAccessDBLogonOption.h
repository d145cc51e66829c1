#pragma once
// TAccessDBLogonOption: the logon settings of an Access file (its path, user and password).
#include "db/UDBLogonOption.h"

class TAccessDBLogonOption : public TDBLogonOption {
  public:
    std::string Database;  // full path of the .mdb or .accdb file
    // Read tables past damaged data pages, naming what was left out, instead of failing them. Given for
    // one run or kept in a session file ("ReadDamaged"), never remembered for the next logon.
    bool ReadDamaged = false;

    bool Validate() override;
    void LoadFromParams(const TNameValueList& params) override;
    std::string GetParamsText() const override;
    void AssignFromConnection(const TUniConnection& connection) override;
    void AssignToConnection(TUniConnection& connection) const override;
    // A new empty file in the format of its extension; the password becomes its database password.
    TDalOptions CreateDatabaseOptions() const override;
    std::string GetDBType() const override { return "Access"; }

  protected:
    void LoadKindFromRegistry(const std::string& key) override;
    void SaveKindToRegistry(const std::string& key) const override;
    void LoadKindFromIni(const std::string& fileName, const std::string& section) override;
    void SaveKindToIni(const std::string& fileName, const std::string& section) const override;
};
