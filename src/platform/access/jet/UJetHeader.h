#pragma once
// Page 0 of a Jet file: engine version, code page, sort order, creation date and the database
// password, most of it under the format's fixed RC4 key. Internal to the Jet layer.
#include <string>

#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetTypes.h"

TJetPage BuildHeaderPage(TJetFormat format, const std::string& password, double created);
TJetFormat HeaderFormat(const TJetPage& page);  // fails for other files
std::string HeaderPassword(const TJetPage& page);

// What a reader needs of page 0, read from its first JetJet3PageSize bytes.
struct TJetHeaderInfo {
    TJetFormat Format = TJetFormat::Jet4;
    int Version = 1;  // 0 Jet3, 1 Jet4, 2 ACE12, 3 ACE14, 4 ACE15, 5 ACE16, 6 ACE17
    std::uint32_t PageSize = JetPageSize;
    int CodePage = 1252;  // of Jet3 text
    // Pages after the first are RC4-encoded when not 0; an encrypted file's encoding key.
    std::uint32_t DatabaseKey = 0;
    // Encrypted with a password (Access 2007 and later): the key to its pages comes from the
    // password and the description page 0 keeps.
    bool Encrypted = false;
    std::string Password;  // the database password; empty: none
};
// Fails for a file that is not an Access database.
TJetHeaderInfo ReadHeaderInfo(const TJetPage& head);
