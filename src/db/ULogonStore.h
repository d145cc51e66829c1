#pragma once
// Typed reads and writes of logon values in the settings store: booleans as "1"/"0", missing
// values read as the given default without being created.
#include <string>

std::string RegGetText(const std::string& key, const std::string& name, const std::string& fallback = "");
bool RegGetBool(const std::string& key, const std::string& name, bool fallback);
void RegPutBool(const std::string& key, const std::string& name, bool value);
// A stored password: decrypted when it was scrambled and is not empty, else taken as it stands.
std::string ReadStoredPassword(const std::string& text, bool encrypted);
