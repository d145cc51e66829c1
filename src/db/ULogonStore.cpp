/*
 * Wraps the settings-store calls so a missing value yields the caller's default and is not
 * created; booleans are written "1"/"0", which LenientBool reads back.
 */
#include "db/ULogonStore.h"

#include "db/UNameValueList.h"
#include "platform/os/UPasswordScrambler.h"
#include "platform/os/URegistry.h"

std::string RegGetText(const std::string& key, const std::string& name, const std::string& fallback) {
    return RegValueExists(key, name) ? RegReadString(key, name) : fallback;
}

bool RegGetBool(const std::string& key, const std::string& name, bool fallback) {
    return RegValueExists(key, name) ? LenientBool(RegReadString(key, name)) : fallback;
}

void RegPutBool(const std::string& key, const std::string& name, bool value) {
    RegWriteString(key, name, value ? "1" : "0");
}

std::string ReadStoredPassword(const std::string& text, bool encrypted) {
    // An empty stored text skips decryption, so a password that was never saved reads as empty.
    return (encrypted && !text.empty()) ? DecryptPassword(text) : text;
}
