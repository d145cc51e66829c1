#pragma once
// RC4 as Jet files use it: a fixed key masks most of page 0, and the pages of an "encoded" Jet
// file (Access 97 to 2003) each lie under a key made of the database key and the page number.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/access/jet/UJetPageFile.h"

// Page 0 from 0x18 on, under the fixed key.
void JetMaskHeader(std::uint8_t* data, std::size_t size);
// The database key of a Jet file from its page 0 as stored; 0 for a file that is not encoded.
std::uint32_t JetDatabaseKey(const std::uint8_t* page0);
// Page number page (not 0) of an encoded file, coded or decoded in place.
void JetCodePage(std::uint32_t databaseKey, std::uint32_t page, std::uint8_t* data, std::size_t size);
// The pages of an encoded file decoded as they are read.
std::shared_ptr<const TJetPageCipher> JetEncodedPages(std::uint32_t databaseKey);
