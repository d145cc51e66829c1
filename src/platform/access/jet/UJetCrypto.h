#pragma once
// The hashes and ciphers of encrypted Access files, all from OpenSSL's libcrypto. Names are those
// the files use: "SHA1", "SHA512" for hashes, OpenSSL's "AES-128-ECB", "AES-256-CBC" for ciphers.
// Internal to the Jet layer.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/access/jet/UJetTypes.h"

// One hash over the parts in order.
TJetBytes JetHash(const std::string& algorithm, std::initializer_list<const TJetBytes*> parts);
// h = hash(n + h) for n from 0 to count - 1, n as 4 bytes little-endian: the spin of a password hash.
TJetBytes JetSpinHash(const std::string& algorithm, TJetBytes h, std::uint32_t count);
// Decrypts whole blocks in place; iv empty for a mode without one.
void JetDecrypt(const std::string& cipher, const TJetBytes& key, const TJetBytes& iv, std::uint8_t* data,
                std::size_t size);
// RC4 is its own inverse: the same call encrypts and decrypts.
void JetRc4(const std::uint8_t* key, std::size_t keySize, std::uint8_t* data, std::size_t size);
// Fails for text that is not base64.
TJetBytes JetBase64(const std::string& text);
