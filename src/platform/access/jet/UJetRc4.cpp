#include "platform/access/jet/UJetRc4.h"

#include <utility>

#include "platform/access/jet/UJetBytes.h"

namespace {

constexpr std::uint8_t HeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
// The database key's place in page 0 and what a file that is not encoded stores there.
constexpr std::size_t DatabaseKeyOffset = 0x3E;
constexpr std::uint32_t NoDatabaseKey = 0x4EBC8AFB;

}  // namespace

void JetRc4(const std::uint8_t* key, std::size_t keySize, std::uint8_t* data, std::size_t size) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keySize]) & 255;
        std::swap(s[i], s[j]);
    }
    for (std::size_t n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 255];
    }
}

void JetMaskHeader(std::uint8_t* data, std::size_t size) {
    JetRc4(HeaderKey, sizeof HeaderKey, data, size);
}

std::uint32_t JetDatabaseKey(const std::uint8_t* page0) {
    return Get32(page0 + DatabaseKeyOffset) ^ NoDatabaseKey;
}

void JetCodePage(std::uint32_t databaseKey, std::uint32_t page, std::uint8_t* data, std::size_t size) {
    std::uint8_t key[4];
    Put32(key, databaseKey ^ page);
    JetRc4(key, sizeof key, data, size);
}
