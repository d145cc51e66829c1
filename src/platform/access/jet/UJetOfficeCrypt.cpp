#include "platform/access/jet/UJetOfficeCrypt.h"

#include <algorithm>
#include <map>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetCrypto.h"
#include "platform/access/jet/UJetText.h"
#include "platform/os/UErrors.h"

namespace {

constexpr std::size_t DescriptionOffset = 0x299;
constexpr std::size_t MaxPasswordUnits = 255;

[[noreturn]] void Damaged() {
    throw EError("the file is encrypted and its encryption description is damaged");
}

[[noreturn]] void Unsupported(const std::string& kind) {
    throw EError("the file is encrypted with " + kind + ", which this program cannot read");
}

void CheckPassword(bool matches, const TJetBytes& password) {
    if (matches) return;
    throw EError(password.empty() ? "the file is encrypted with a password and none was given"
                                  : "the file is encrypted with a password and the password given is not it");
}

// The password as the key derivations take it: at most 255 UTF-16 units, little-endian.
TJetBytes PasswordBytes(const std::string& password) {
    TJetBytes units = Utf8ToUcs2(password);
    if (units.size() > 2 * MaxPasswordUnits) units.resize(2 * MaxPasswordUnits);
    return units;
}

// Each page has its own key: the file's encoding key with the page number mixed in.
TJetBytes PageBlock(std::uint32_t encodingKey, std::uint32_t page) {
    TJetBytes block(4);
    Put32(block.data(), encodingKey ^ page);
    return block;
}

TJetBytes Resized(TJetBytes bytes, std::size_t size, std::uint8_t pad) {
    bytes.resize(size, pad);
    return bytes;
}

// A password is right when the hash of the decrypted verifier is the decrypted verifier hash.
bool VerifierMatches(const std::string& hash, const TJetBytes& verifier, const TJetBytes& verifierHash,
                     std::size_t hashSize) {
    TJetBytes expected = JetHash(hash, {&verifier});
    return hashSize <= expected.size() && hashSize <= verifierHash.size() &&
           std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(hashSize),
                      verifierHash.begin());
}

// Little-endian fields of the description, in order.
class TFields {
  public:
    TFields(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    std::uint32_t U16() { return Get16(Take(2)); }
    std::uint32_t U32() { return Get32(Take(4)); }
    TJetBytes Bytes(std::size_t size) {
        const std::uint8_t* p = Take(size);
        return TJetBytes(p, p + size);
    }
    // The rest as text, up to a NUL.
    std::string Text() {
        std::string text(reinterpret_cast<const char*>(FData + FAt), FSize - FAt);
        FAt = FSize;
        return text.substr(0, text.find('\0'));
    }

  private:
    const std::uint8_t* Take(std::size_t size) {
        if (size > FSize - FAt) Damaged();
        FAt += size;
        return FData + FAt - size;
    }
    const std::uint8_t* FData;
    std::size_t FSize, FAt = 0;
};

// ---- standard and RC4 CryptoAPI encryption: a binary header and verifier

constexpr std::uint32_t CryptoApiFlag = 0x04, AesFlag = 0x20;
constexpr std::uint32_t Rc4Id = 0x6801, Aes128Id = 0x660E, Aes192Id = 0x660F, Aes256Id = 0x6610,
                        Sha1Id = 0x8004;
constexpr std::size_t SaltSize = 16, VerifierSize = 16;
constexpr std::uint32_t StandardSpinCount = 50000;

struct TBinaryDescription {
    bool Aes = false;
    std::size_t KeyBytes = 0;
    TJetBytes Salt, Verifier, VerifierHash;
    std::size_t VerifierHashSize = 0;
};

std::size_t AesKeyBits(std::uint32_t algorithm) {
    switch (algorithm) {
        case Aes128Id:
            return 128;
        case Aes192Id:
            return 192;
        case Aes256Id:
            return 256;
        default:
            Unsupported("the algorithm " + std::to_string(algorithm));
    }
}

std::size_t KeyBytes(std::uint32_t algorithm, std::uint32_t keyBits) {
    if (algorithm != Rc4Id) {
        if (keyBits != 0 && keyBits != AesKeyBits(algorithm)) Damaged();
        return AesKeyBits(algorithm) / 8;
    }
    // An RC4 key of 0 bits means 40.
    const std::uint32_t bits = keyBits == 0 ? 40 : keyBits;
    if (bits < 40 || bits > 128 || bits % 8 != 0) Damaged();
    return bits / 8;
}

TBinaryDescription ReadBinaryDescription(TFields& fields) {
    fields.U32();  // a copy of the header's flags
    const TJetBytes headerBytes = fields.Bytes(fields.U32());
    TFields header(headerBytes.data(), headerBytes.size());
    const std::uint32_t flags = header.U32();
    header.U32();  // size of extra data
    std::uint32_t algorithm = header.U32();
    const std::uint32_t hash = header.U32();
    const std::uint32_t keyBits = header.U32();
    if (!(flags & CryptoApiFlag)) Unsupported("an encryption that is not CryptoAPI");
    if (hash != 0 && hash != Sha1Id) Unsupported("the hash " + std::to_string(hash));
    TBinaryDescription d;
    d.Aes = flags & AesFlag;
    if (algorithm == 0) algorithm = d.Aes ? Aes128Id : Rc4Id;
    // AES without its flag is an encryption of its own that Access writes in some settings.
    if (d.Aes == (algorithm == Rc4Id)) Unsupported("AES in a non-standard form");
    d.KeyBytes = KeyBytes(algorithm, keyBits);
    if (fields.U32() != SaltSize) Damaged();
    d.Salt = fields.Bytes(SaltSize);
    d.Verifier = fields.Bytes(VerifierSize);
    d.VerifierHashSize = fields.U32();
    // The encrypted SHA-1 hash: 20 bytes, for AES padded to whole blocks.
    d.VerifierHash = fields.Bytes(d.Aes ? 32 : 20);
    return d;
}

class TRc4CryptoApiPages : public TJetPageCipher {
  public:
    TRc4CryptoApiPages(const TBinaryDescription& d, std::uint32_t encodingKey, const TJetBytes& password)
        : FEncodingKey(encodingKey), FKeyBytes(d.KeyBytes), FBaseHash(JetHash("SHA1", {&d.Salt, &password})) {
        // Verifier and hash are one RC4 stream under the key of block 0.
        TJetBytes check = d.Verifier;
        AppendBytes(check, d.VerifierHash);
        const TJetBytes key = Key(PageBlock(0, 0));
        JetRc4(key.data(), key.size(), check.data(), check.size());
        const TJetBytes verifier(check.begin(), check.begin() + VerifierSize);
        const TJetBytes hash(check.begin() + VerifierSize, check.end());
        CheckPassword(VerifierMatches("SHA1", verifier, hash, d.VerifierHashSize), password);
    }
    void Decode(std::uint32_t page, std::uint8_t* data, std::size_t size) const override {
        const TJetBytes key = Key(PageBlock(FEncodingKey, page));
        JetRc4(key.data(), key.size(), data, size);
    }

  private:
    TJetBytes Key(const TJetBytes& block) const {
        TJetBytes key = Resized(JetHash("SHA1", {&FBaseHash, &block}), FKeyBytes, 0);
        // A 40-bit key is used as 128 bits, the rest zero.
        return FKeyBytes == 5 ? Resized(key, 16, 0) : key;
    }
    std::uint32_t FEncodingKey;
    std::size_t FKeyBytes;
    TJetBytes FBaseHash;
};

class TStandardPages : public TJetPageCipher {
  public:
    TStandardPages(const TBinaryDescription& d, std::uint32_t encodingKey, const TJetBytes& password)
        : FEncodingKey(encodingKey),
          FKeyBytes(d.KeyBytes),
          FCipher("AES-" + std::to_string(d.KeyBytes * 8) + "-ECB"),
          FSpunHash(JetSpinHash("SHA1", JetHash("SHA1", {&d.Salt, &password}), StandardSpinCount)) {
        TJetBytes verifier = d.Verifier, hash = d.VerifierHash;
        const TJetBytes key = Key(PageBlock(0, 0));
        JetDecrypt(FCipher, key, {}, verifier.data(), verifier.size());
        JetDecrypt(FCipher, key, {}, hash.data(), hash.size());
        CheckPassword(VerifierMatches("SHA1", verifier, hash, d.VerifierHashSize), password);
    }
    void Decode(std::uint32_t page, std::uint8_t* data, std::size_t size) const override {
        JetDecrypt(FCipher, Key(PageBlock(FEncodingKey, page)), {}, data, size);
    }

  private:
    // The hash of the block stretched to a key through two more hashes, as CryptoAPI derives keys.
    TJetBytes Key(const TJetBytes& block) const {
        const TJetBytes final = JetHash("SHA1", {&FSpunHash, &block});
        TJetBytes inner(64, 0x36), outer(64, 0x5C);
        for (std::size_t i = 0; i < final.size(); ++i) {
            inner[i] ^= final[i];
            outer[i] ^= final[i];
        }
        TJetBytes key = JetHash("SHA1", {&inner});
        AppendBytes(key, JetHash("SHA1", {&outer}));
        return Resized(key, FKeyBytes, 0);
    }
    std::uint32_t FEncodingKey;
    std::size_t FKeyBytes;
    std::string FCipher;
    TJetBytes FSpunHash;
};

// ---- agile encryption: an XML description

using TAttributes = std::map<std::string, std::string>;

// The attributes of the first element of that local name (any namespace prefix).
TAttributes XmlAttributes(const std::string& xml, const std::string& name) {
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        std::size_t end = xml.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string::npos) break;
        std::string tag = xml.substr(at + 1, end - at - 1);
        if (tag.substr(tag.find(':') + 1) != name) continue;
        TAttributes attributes;
        for (std::size_t p = end;;) {
            p = xml.find_first_not_of(" \t\r\n", p);
            if (p == std::string::npos) Damaged();
            if (xml[p] == '/' || xml[p] == '>') return attributes;
            const std::size_t equals = xml.find('=', p);
            const std::size_t open = xml.find_first_of("\"'", equals);
            const std::size_t close = open == std::string::npos ? open : xml.find(xml[open], open + 1);
            if (close == std::string::npos) Damaged();
            std::string key = xml.substr(p, equals - p);
            key.erase(key.find_last_not_of(" \t\r\n") + 1);
            attributes[key] = xml.substr(open + 1, close - open - 1);
            p = close + 1;
        }
    }
    Damaged();
}

const std::string& Attribute(const TAttributes& attributes, const char* name) {
    auto it = attributes.find(name);
    if (it == attributes.end()) Damaged();
    return it->second;
}

std::size_t Number(const TAttributes& attributes, const char* name, std::size_t limit) {
    const std::string& text = Attribute(attributes, name);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        Damaged();
    const std::size_t n = std::stoul(text);
    if (n == 0 || n > limit) Damaged();
    return n;
}

// Hash, cipher and salt of one level of the description: the password's or the data's.
struct TAgileLevel {
    std::string Hash, Cipher;
    std::size_t KeyBytes = 0, BlockSize = 0;
    TJetBytes Salt;
};

TAgileLevel ReadLevel(const TAttributes& a) {
    TAgileLevel level;
    level.Hash = Attribute(a, "hashAlgorithm");
    level.KeyBytes = Number(a, "keyBits", 512) / 8;
    level.BlockSize = Number(a, "blockSize", 64);
    level.Salt = JetBase64(Attribute(a, "saltValue"));
    const std::string& chaining = Attribute(a, "cipherChaining");
    const std::string mode = chaining == "ChainingModeCBC"   ? "CBC"
                             : chaining == "ChainingModeCFB" ? "CFB8"
                                                             : chaining;
    level.Cipher = Attribute(a, "cipherAlgorithm") + "-" + std::to_string(level.KeyBytes * 8) + "-" + mode;
    return level;
}

class TAgilePages : public TJetPageCipher {
  public:
    TAgilePages(TFields& fields, std::uint32_t encodingKey, const TJetBytes& password)
        : FEncodingKey(encodingKey) {
        if (fields.U32() != 0x40) Damaged();
        const std::string xml = fields.Text();
        FData = ReadLevel(XmlAttributes(xml, "keyData"));
        // The password's key encryptor; a file encrypted for certificates has none.
        const TAttributes encryptor = XmlAttributes(xml, "encryptedKey");
        const TAgileLevel key = ReadLevel(encryptor);
        const TJetBytes spun =
            JetSpinHash(key.Hash, JetHash(key.Hash, {&key.Salt, &password}),
                        static_cast<std::uint32_t>(Number(encryptor, "spinCount", 10000000)));
        auto decrypt = [&](const TJetBytes& block, const char* attribute) {
            TJetBytes value = JetBase64(Attribute(encryptor, attribute));
            JetDecrypt(key.Cipher, Resized(JetHash(key.Hash, {&spun, &block}), key.KeyBytes, 0x36),
                       Resized(key.Salt, key.BlockSize, 0x36), value.data(), value.size());
            return value;
        };
        const TJetBytes verifier =
            Resized(decrypt(VerifierInputBlock, "encryptedVerifierHashInput"), key.Salt.size(), 0);
        const TJetBytes hash = decrypt(VerifierValueBlock, "encryptedVerifierHashValue");
        CheckPassword(VerifierMatches(key.Hash, verifier, hash, Number(encryptor, "hashSize", 64)), password);
        FKey = decrypt(KeyValueBlock, "encryptedKeyValue");
        if (FKey.size() < FData.KeyBytes) Damaged();
        FKey.resize(FData.KeyBytes);
    }
    void Decode(std::uint32_t page, std::uint8_t* data, std::size_t size) const override {
        const TJetBytes block = PageBlock(FEncodingKey, page);
        JetDecrypt(FData.Cipher, FKey,
                   Resized(JetHash(FData.Hash, {&FData.Salt, &block}), FData.BlockSize, 0x36), data, size);
    }

  private:
    inline static const TJetBytes VerifierInputBlock{0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
    inline static const TJetBytes VerifierValueBlock{0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
    inline static const TJetBytes KeyValueBlock{0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

    std::uint32_t FEncodingKey;
    TAgileLevel FData;
    TJetBytes FKey;
};

}  // namespace

std::shared_ptr<const TJetPageCipher> JetEncryptedPages(const TJetPage& page0, std::uint32_t encodingKey,
                                                        const std::string& password) {
    if (page0.size() < DescriptionOffset + 2) Damaged();
    const std::size_t size = Get16(&page0[DescriptionOffset]);
    if (DescriptionOffset + 2 + size > page0.size()) Damaged();
    TFields fields(&page0[DescriptionOffset + 2], size);
    const std::uint32_t major = fields.U16(), minor = fields.U16();
    const TJetBytes pw = PasswordBytes(password);
    if (major == 4 && minor == 4) return std::make_shared<TAgilePages>(fields, encodingKey, pw);
    if (minor == 2 && major >= 2 && major <= 4) {
        const TBinaryDescription d = ReadBinaryDescription(fields);
        if (d.Aes) return std::make_shared<TStandardPages>(d, encodingKey, pw);
        return std::make_shared<TRc4CryptoApiPages>(d, encodingKey, pw);
    }
    Unsupported("an encryption of version " + std::to_string(major) + "." + std::to_string(minor));
}
