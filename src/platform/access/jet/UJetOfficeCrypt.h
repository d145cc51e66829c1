#pragma once
// The pages of a file Access 2007 or later encrypted with a password. Page 0 stays plain and
// describes the encryption (agile, standard AES or RC4 CryptoAPI); the key comes from the
// password and is checked against the description before any page is decrypted. Internal to the
// Jet layer.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/access/jet/UJetPageFile.h"

// encodingKey: the key page 0 keeps where Jet files keep their database key. Fails saying the
// password is missing or wrong, and for a kind of encryption this reader does not know.
std::shared_ptr<const TJetPageCipher> JetEncryptedPages(const TJetPage& page0, std::uint32_t encodingKey,
                                                        const std::string& password);
