#pragma once
// Scrambling of stored passwords (logon settings in the settings store and in session files):
// DES-ECB under a key derived from a pass phrase, written as lower-case hex. The format must stay
// readable by files written by other installations, so the default pass phrase never changes.
// A password with a character above U+00FF is stored as "utf8:" + the scrambled UTF-8 bytes.
#include <string>

// The pass phrase in force: the settings-store value "PassPhrase" under the product key when set,
// else the built-in default.
std::string PasswordPassPhrase();
// Fails with "Error: the last char is NULL char." when the password ends with NUL.
std::string EncryptPassword(const std::string& password);
// Fails with "Error: not a Hex String" on a character that is not a hexadecimal digit.
std::string DecryptPassword(const std::string& scrambled);
