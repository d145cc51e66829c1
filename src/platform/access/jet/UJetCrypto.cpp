/*
 * Wraps OpenSSL's libcrypto for the Jet layer: one hash over several parts, the iterated password
 * hash, whole-block decryption in place, RC4 in place, and base64 decoding. Each OpenSSL handle is
 * held by a unique_ptr whose deleter is the matching OpenSSL free function, so an exception thrown
 * midway still releases it. Hashes and block ciphers are fetched by name from the default library
 * context on each call. RC4 comes from the legacy provider, loaded once into a private context
 * that lives until the process ends. Every OpenSSL failure becomes an EError naming the step that
 * failed.
 */
#include "platform/access/jet/UJetCrypto.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

#include "platform/os/UErrors.h"

namespace {

// Turns an OpenSSL free function into a deleter type, so each handle alias below frees with its
// own call.
template <auto Free>
struct TFree {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using TMd = std::unique_ptr<EVP_MD, TFree<EVP_MD_free>>;
using TMdContext = std::unique_ptr<EVP_MD_CTX, TFree<EVP_MD_CTX_free>>;
using TCipher = std::unique_ptr<EVP_CIPHER, TFree<EVP_CIPHER_free>>;
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TFree<EVP_CIPHER_CTX_free>>;

// EVP calls return 1 on success. Any other value raises an error that names the operation.
void Check(int ok, const char* what) {
    if (ok != 1) throw EError(std::string("the cryptography library failed to ") + what);
}

// A null result from the fetch is reported with the algorithm name that the file gave.
TMd FetchHash(const std::string& algorithm) {
    TMd md(EVP_MD_fetch(nullptr, algorithm.c_str(), nullptr));
    if (!md)
        throw EError("the file is encrypted with the hash " + algorithm +
                     ", which this program does not know");
    return md;
}

TMdContext NewHashContext() {
    TMdContext ctx(EVP_MD_CTX_new());
    if (!ctx) throw EError("out of memory");
    return ctx;
}

// The buffer is sized for the largest digest, then cut to the size the digest reports, e.g. 20
// bytes for SHA1 and 64 for SHA512.
TJetBytes Final(EVP_MD_CTX* ctx) {
    TJetBytes out(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    Check(EVP_DigestFinal_ex(ctx, out.data(), &size), "hash");
    out.resize(size);
    return out;
}

// RC4 lives in OpenSSL's legacy provider: it is loaded into a library context of its own, so that
// nothing else in the process sees the legacy algorithms.
class TLegacyCiphers {
  public:
    // Each step runs only when the one before it succeeded. A failure leaves FRc4 null and is
    // reported only when Rc4() is called, so a process that never needs RC4 never fails here.
    TLegacyCiphers()
        : FContext(OSSL_LIB_CTX_new()),
          FProvider(FContext ? OSSL_PROVIDER_load(FContext, "legacy") : nullptr),
          FRc4(FProvider ? EVP_CIPHER_fetch(FContext, "RC4", nullptr) : nullptr) {}
    // Frees in the reverse order of creation: the cipher, then the provider, then the context that
    // holds it.
    ~TLegacyCiphers() {
        EVP_CIPHER_free(FRc4);
        if (FProvider) OSSL_PROVIDER_unload(FProvider);
        OSSL_LIB_CTX_free(FContext);
    }
    TLegacyCiphers(const TLegacyCiphers&) = delete;
    TLegacyCiphers& operator=(const TLegacyCiphers&) = delete;

    const EVP_CIPHER* Rc4() const {
        if (!FRc4) throw EError("RC4 is not available: OpenSSL's legacy provider cannot be loaded");
        return FRc4;
    }

  private:
    OSSL_LIB_CTX* FContext;
    OSSL_PROVIDER* FProvider;
    EVP_CIPHER* FRc4;
};

const EVP_CIPHER* Rc4() {
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe.
    static const TLegacyCiphers legacy;
    return legacy.Rc4();
}

}  // namespace

TJetBytes JetHash(const std::string& algorithm, std::initializer_list<const TJetBytes*> parts) {
    TMd md = FetchHash(algorithm);
    TMdContext ctx = NewHashContext();
    Check(EVP_DigestInit_ex2(ctx.get(), md.get(), nullptr), "hash");
    for (const TJetBytes* part : parts)
        Check(EVP_DigestUpdate(ctx.get(), part->data(), part->size()), "hash");
    return Final(ctx.get());
}

TJetBytes JetSpinHash(const std::string& algorithm, TJetBytes h, std::uint32_t count) {
    TMd md = FetchHash(algorithm);
    TMdContext ctx = NewHashContext();
    // Each round re-initialises the same context, hashes the round number as 4 little-endian bytes
    // and then the previous hash. Example: count 2 gives hash(01 00 00 00 + hash(00 00 00 00 +
    // h)). Count 0 returns h unchanged.
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint8_t counter[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                         static_cast<std::uint8_t>(n >> 16),
                                         static_cast<std::uint8_t>(n >> 24)};
        Check(EVP_DigestInit_ex2(ctx.get(), md.get(), nullptr), "hash");
        Check(EVP_DigestUpdate(ctx.get(), counter, sizeof counter), "hash");
        Check(EVP_DigestUpdate(ctx.get(), h.data(), h.size()), "hash");
        h = Final(ctx.get());
    }
    return h;
}

void JetDecrypt(const std::string& cipher, const TJetBytes& key, const TJetBytes& iv, std::uint8_t* data,
                std::size_t size) {
    TCipher c(EVP_CIPHER_fetch(nullptr, cipher.c_str(), nullptr));
    if (!c)
        throw EError("the file is encrypted with the cipher " + cipher +
                     ", which this program does not know");
    // The key, the IV and the data length are checked against the cipher before anything is
    // decrypted. With padding off the data must be whole blocks, e.g. a multiple of 16 bytes for
    // AES.
    if (key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(c.get())) ||
        iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(c.get())) ||
        size % EVP_CIPHER_get_block_size(c.get()) != 0)
        throw EError("the encryption description of the file does not fit its cipher " + cipher);
    TCipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw EError("out of memory");
    // An empty iv is passed as null, for modes such as ECB that take none.
    Check(EVP_DecryptInit_ex2(ctx.get(), c.get(), key.data(), iv.empty() ? nullptr : iv.data(), nullptr),
          "decrypt");
    // With padding off the output is exactly as long as the input, which lets the data be
    // decrypted in place.
    Check(EVP_CIPHER_CTX_set_padding(ctx.get(), 0), "decrypt");
    int written = 0, last = 0;
    Check(EVP_DecryptUpdate(ctx.get(), data, &written, data, static_cast<int>(size)), "decrypt");
    Check(EVP_DecryptFinal_ex(ctx.get(), data + written, &last), "decrypt");
}

void JetRc4(const std::uint8_t* key, std::size_t keySize, std::uint8_t* data, std::size_t size) {
    TCipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw EError("out of memory");
    // The cipher is set first without a key, so that its key length can be changed to keySize
    // before the key itself is given in the second init.
    Check(EVP_CipherInit_ex2(ctx.get(), Rc4(), nullptr, nullptr, 1, nullptr), "encrypt");
    Check(EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(keySize)), "encrypt");
    Check(EVP_CipherInit_ex2(ctx.get(), nullptr, key, nullptr, 1, nullptr), "encrypt");
    int written = 0;
    // RC4 is a stream cipher, so data of any length is processed in one update with no final step.
    // Zero bytes skip the call.
    if (size > 0) Check(EVP_CipherUpdate(ctx.get(), data, &written, data, static_cast<int>(size)), "encrypt");
}

TJetBytes JetBase64(const std::string& text) {
    // Base64 comes in groups of 4 characters, each giving 3 bytes, so any other length is refused.
    // Example: 8 characters give a 6-byte buffer.
    if (text.size() % 4 != 0) throw EError("the encryption description of the file is damaged");
    TJetBytes out(text.size() / 4 * 3);
    const int size = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
    if (size < 0) throw EError("the encryption description of the file is damaged");
    // The decoder counts the padding as zero bytes.
    std::size_t padding = 0;
    // At most two trailing '=' are counted. Example: "QUI=" decodes to 3 bytes, and its one '='
    // cuts the result to 2.
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
    out.resize(static_cast<std::size_t>(size) - padding);
    return out;
}
