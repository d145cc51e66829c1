/*
 * Applies JetRc4 to Jet files: once with a fixed key over the header, and per page with a key
 * derived from the database key. TEncodedPages wraps JetCodePage as a TJetPageCipher so that one
 * instance, holding only the key, decodes pages for every reader that shares it.
 */
#include "platform/access/jet/UJetRc4.h"

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetCrypto.h"

namespace {

constexpr std::uint8_t HeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
// The database key's place in page 0 and what a file that is not encoded stores there.
constexpr std::size_t DatabaseKeyOffset = 0x3E;
constexpr std::uint32_t NoDatabaseKey = 0x4EBC8AFB;

class TEncodedPages : public TJetPageCipher {
  public:
    explicit TEncodedPages(std::uint32_t databaseKey) : FDatabaseKey(databaseKey) {}
    void Decode(std::uint32_t page, std::uint8_t* data, std::size_t size) const override {
        JetCodePage(FDatabaseKey, page, data, size);
    }

  private:
    std::uint32_t FDatabaseKey;
};

}  // namespace

void JetMaskHeader(std::uint8_t* data, std::size_t size) {
    JetRc4(HeaderKey, sizeof HeaderKey, data, size);
}

std::uint32_t JetDatabaseKey(const std::uint8_t* page0) {
    // A file storing exactly NoDatabaseKey yields 0, the value that marks it as not encoded.
    return Get32(page0 + DatabaseKeyOffset) ^ NoDatabaseKey;
}

void JetCodePage(std::uint32_t databaseKey, std::uint32_t page, std::uint8_t* data, std::size_t size) {
    std::uint8_t key[4];
    // Each page gets its own 4-byte key, the database key XOR the page number.
    Put32(key, databaseKey ^ page);
    JetRc4(key, sizeof key, data, size);
}

std::shared_ptr<const TJetPageCipher> JetEncodedPages(std::uint32_t databaseKey) {
    return std::make_shared<TEncodedPages>(databaseKey);
}
