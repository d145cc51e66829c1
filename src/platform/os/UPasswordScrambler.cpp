#include "platform/os/UPasswordScrambler.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/os/UErrors.h"
#include "platform/os/URegistry.h"
#include "platform/os/UUtf16.h"

namespace {

const char* const DefaultPassPhrase = "27183";

// The DES key: the first 8 upper-case hex digits of MD5 over the first n bytes of the pass
// phrase's UTF-16LE text (n = its length in characters).
des_ctx MakeKey() {
    std::string phrase = PasswordPassPhrase();
    std::string utf16;
    for (char c : phrase) utf16 += {c, '\0'};
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, phrase.size(), reinterpret_cast<const uint8_t*>(utf16.data()));
    std::array<uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_digest(&md5, digest.size(), digest.data());
    static const char* hex = "0123456789ABCDEF";
    std::array<uint8_t, DES_KEY_SIZE> key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = hex[(digest[i / 2] >> (i % 2 ? 0 : 4)) & 0xF];
    des_ctx ctx;
    des_set_key(&ctx, key.data());
    return ctx;
}

// Passwords whose characters all fit in one byte keep the form other installations read: one byte
// per character. Any other password is scrambled as its UTF-8 bytes behind this prefix, which no
// value of the one-byte form (hex digits only) can start with.
const std::string Utf8Prefix = "utf8:";

// The one-byte form of the password, or nothing when a character is above U+00FF.
std::optional<std::string> ToByteChars(const std::string& utf8) {
    std::string out;
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        if (unit > 0xFF) return std::nullopt;
        out += static_cast<char>(unit);
    }
    return out;
}

// Each byte is one character, U+0000 to U+00FF.
std::string FromByteChars(const std::string& bytes) {
    std::u16string units;
    for (unsigned char b : bytes) units += static_cast<char16_t>(b);
    return Utf16ToUtf8(units);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw EError("Error: not a Hex String");
}

}  // namespace

std::string PasswordPassPhrase() {
    std::string phrase = RegReadString("Software\\Korvane\\Marrowgate", "PassPhrase");
    return phrase.empty() ? DefaultPassPhrase : phrase;
}

namespace {

std::string ScrambleBytes(std::string plain) {
    plain.append((8 - plain.size() % 8) % 8, '\0');
    std::string cipher(plain.size(), '\0');
    des_ctx key = MakeKey();
    des_encrypt(&key, plain.size(), reinterpret_cast<uint8_t*>(cipher.data()),
                reinterpret_cast<const uint8_t*>(plain.data()));
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned char b : cipher) text += {hex[b >> 4], hex[b & 0xF]};
    return text;
}

std::string UnscrambleBytes(const std::string& scrambled) {
    std::string cipher;
    for (size_t i = 0; i + 1 < scrambled.size(); i += 2)
        cipher += static_cast<char>(HexDigit(scrambled[i]) * 16 + HexDigit(scrambled[i + 1]));
    cipher.resize(cipher.size() - cipher.size() % 8);
    std::string plain(cipher.size(), '\0');
    des_ctx key = MakeKey();
    des_decrypt(&key, cipher.size(), reinterpret_cast<uint8_t*>(plain.data()),
                reinterpret_cast<const uint8_t*>(cipher.data()));
    while (!plain.empty() && plain.back() == '\0') plain.pop_back();
    return plain;
}

}  // namespace

std::string EncryptPassword(const std::string& password) {
    if (!password.empty() && password.back() == '\0') throw EError("Error: the last char is NULL char.");
    if (std::optional<std::string> bytes = ToByteChars(password)) return ScrambleBytes(*bytes);
    return Utf8Prefix + ScrambleBytes(password);
}

std::string DecryptPassword(const std::string& scrambled) {
    if (scrambled.starts_with(Utf8Prefix)) return UnscrambleBytes(scrambled.substr(Utf8Prefix.size()));
    return FromByteChars(UnscrambleBytes(scrambled));
}
