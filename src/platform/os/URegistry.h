#pragma once
// The per-user settings store (the registry of the Windows original): one ini-format file,
// owner-only, with one section per key path ("Software\Korvane\Marrowgate") and the values in it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TIniFileScope;

// The store's file: <config folder>/marrowgate/registry.ini.
std::string RegistryFileName();
// Where a failed write to the store is told (the log, set at start-up); unset, it goes unheard.
void SetRegistryWriteFailureHandler(std::function<void(const std::string& message)> handler);

// Groups the store's reads and writes on this thread: the store is read once, under its lock, and
// written once by Commit, so another process's save cannot come between reading and writing.
class TRegistryUpdate {
  public:
    TRegistryUpdate();
    ~TRegistryUpdate();
    // A store that cannot be written is reported to the failure handler.
    void Commit();

  private:
    std::unique_ptr<TIniFileScope> FScope;  // none when the store cannot be opened
};

// Writes the value, creating the key when missing; a store that cannot be written is reported to
// the failure handler and left as it was.
void RegWriteString(const std::string& key, const std::string& name, const std::string& value);
// Returns the value; a missing value is created empty and the empty text returned.
std::string RegReadString(const std::string& key, const std::string& name);
// The names of the values of a key, in the order they were first written.
std::vector<std::string> RegValueNames(const std::string& key);
// Whether the value exists (without creating it).
bool RegValueExists(const std::string& key, const std::string& name);
// The names of the direct subkeys of a key ("a\b" under "a"), in the order they were created.
std::vector<std::string> RegSubKeyNames(const std::string& key);
