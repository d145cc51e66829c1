#pragma once
// TSSHConnectionOption: the settings of an SSH tunnel to a server database, kept with the logon
// settings (passwords are held plain in memory and scrambled in storage).
#include <string>

class TSSHConnectionOption {
  public:
    std::string SSHHost;
    int SSHPort = 22;
    std::string SSHUserName;
    bool SSHSavePassword = false;
    std::string SSHPassword;
    bool SSHPasswordEncrypted = false;
    std::string SSHKeyFile;  // a private key's path; its passphrase is never stored

    void LoadFromRegistry(const std::string& key);
    // The password is written scrambled, and only when SSHSavePassword is on.
    void SaveToRegistry(const std::string& key) const;
    void LoadFromIni(const std::string& fileName, const std::string& section);
    // The password is written scrambled whenever it is not empty.
    void SaveToIni(const std::string& fileName, const std::string& section) const;
};
