#pragma once
// Page 0 of a Jet file: engine version, code page, sort order, creation date and the database
// password, most of it under the format's fixed RC4 key. Internal to the Jet writer.
#include <string>

#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetTypes.h"

TJetPage BuildHeaderPage(TJetFormat format, const std::string& password, double created);
TJetFormat HeaderFormat(const TJetPage& page);  // fails for other files
std::string HeaderPassword(const TJetPage& page);
