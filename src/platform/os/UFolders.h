#pragma once
// The user's folders: application data (XDG data folder) and documents (XDG documents folder);
// private temporary folders.
#include <string>

// The user's application data folder plus `name`, created on demand; ends with the path separator.
// Fails with "Cannot create "<folder>"" when the folder cannot be made.
std::string GetAppDataFolder(const std::string& name);
// The user's documents folder, without a trailing separator.
std::string GetDocumentsFolder();
// The folder of per-user settings ($XDG_CONFIG_HOME or ~/.config), without a trailing separator.
std::string GetConfigFolder();
// Creates the folder and its parents with the given mode; true when it exists afterwards.
bool ForceDirectories(const std::string& path, unsigned mode = 0755);
// The folder of the running executable, without a trailing separator ("." when unknown).
std::string ExecutableFolder();

// A new folder of the temporary folder that only this user can enter (mode 0700), removed with its
// content when the object goes. Fails naming the folder when it cannot be made.
class TPrivateTempFolder {
  public:
    // `prefix` starts the folder's name ("marrowgate-lanes").
    explicit TPrivateTempFolder(const std::string& prefix);
    ~TPrivateTempFolder();
    TPrivateTempFolder(const TPrivateTempFolder&) = delete;
    TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

    // The path of `name` in the folder.
    std::string File(const std::string& name) const;

  private:
    std::string FPath;
};
