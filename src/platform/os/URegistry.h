#pragma once
// The per-user settings store (the registry of the Windows original): one ini-format file,
// owner-only, with one section per key path ("Software\Korvane\Marrowgate") and the values in it.
#include <string>
#include <vector>

// The store's file: <config folder>/marrowgate/registry.ini.
std::string RegistryFileName();
// Writes the value, creating the key when missing; does nothing when the store cannot be written.
void RegWriteString(const std::string& key, const std::string& name, const std::string& value);
// Returns the value; a missing value is created empty and the empty text returned.
std::string RegReadString(const std::string& key, const std::string& name);
// The names of the values of a key, in the order they were first written.
std::vector<std::string> RegValueNames(const std::string& key);
// Whether the value exists (without creating it).
bool RegValueExists(const std::string& key, const std::string& name);
// The names of the direct subkeys of a key ("a\b" under "a"), in the order they were created.
std::vector<std::string> RegSubKeyNames(const std::string& key);
