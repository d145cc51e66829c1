// Files encrypted with a password, one of each kind Access 2007 and later writes: with the password
// every table reads as in the plain file it was made from; without it, or with another, the open
// fails saying so.
#include <gtest/gtest.h>

#include <functional>

#include "AccessReaders.h"
#include "JetReadSupport.h"
#include "TestSupport.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UErrors.h"

namespace {

struct TEncryptedFile {
    const char* File;
    const char* Password;
    const char* Plain;  // the same tables, not encrypted
};

// Access itself encrypted the RC4 CryptoAPI file (named as its source names it); encrypt.py beside
// them made the agile and standard ones from Access-made plain files.
const TEncryptedFile RC4CryptoApi{"encryption/office-agile-4.2.accdb", "password",
                                  "password/V2000_no-password.mdb"};
const TEncryptedFile Agile{"encryption/agile.accdb", "Pässwörd-€",
                           "access-made/V2010/testEmoticonsV2010.accdb"};
const TEncryptedFile Standard{"encryption/standard.accdb", "Pässwörd-€", "V2016/longtext.accdb"};
const TEncryptedFile EveryKind[] = {RC4CryptoApi, Agile, Standard};

std::string Fixture(const char* relative) {
    return FixturePath(std::string("access/") + relative);
}

std::string OpenError(const std::string& file, const std::string& password) {
    try {
        TJetReader::Open(file, password);
    } catch (const EError& e) {
        return e.what();
    }
    return "";
}

// The fixture with bytes of its page 0 changed.
std::string ChangedCopy(const TTempDir& dir, const TEncryptedFile& f,
                        const std::function<void(std::string&)>& change) {
    std::string bytes = ReadFileText(Fixture(f.File));
    change(bytes);
    WriteFileText(dir.File("changed.accdb"), bytes);
    return dir.File("changed.accdb");
}

constexpr size_t Description = 0x299;  // its size, the version (major, minor), the kind's own fields

}  // namespace

TEST(JetReadEncrypted, EveryTableReadsAsInThePlainFile) {
    for (const TEncryptedFile& f : EveryKind) {
        SCOPED_TRACE(f.File);
        const auto expected = ReadAllTables(Fixture(f.Plain), "");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ReadAllTables(Fixture(f.File), f.Password), expected);
    }
}

// mdb-reader knows agile and RC4 CryptoAPI encryption, not standard encryption.
TEST(JetReadEncrypted, ReadsAsTheIndependentReaderReadsIt) {
    SKIP_WITHOUT_MDB_READER();
    for (const TEncryptedFile& f : {RC4CryptoApi, Agile}) {
        SCOPED_TRACE(f.File);
        auto reader = TJetReader::Open(Fixture(f.File), f.Password);
        ExpectReadsAsMdbReader(*reader, MdbReaderDump(Fixture(f.File), f.Password));
    }
}

TEST(JetReadEncrypted, MissingOrWrongPasswordSaysSo) {
    for (const TEncryptedFile& f : EveryKind) {
        SCOPED_TRACE(f.File);
        const std::string start =
            "Cannot open Access database " + Fixture(f.File) + ": the file is encrypted with a password and ";
        EXPECT_EQ(OpenError(Fixture(f.File), ""), start + "none was given");
        // Passwords compare exactly: in case, and beyond the first character.
        for (const std::string wrong : {"PASSWORD", "Pässwörd-", "password ", "Pässwörd-€x"})
            EXPECT_EQ(OpenError(Fixture(f.File), wrong), start + "the password given is not it") << wrong;
    }
}

TEST(JetReadEncrypted, DamagedOrUnknownDescriptionFailsSayingWhat) {
    TTempDir dir;
    const std::string damaged = "the file is encrypted and its encryption description is damaged";
    struct TCase {
        TEncryptedFile File;
        std::function<void(std::string&)> Change;
        std::string Reason;
    };
    const TCase cases[] = {
        {Agile, [](std::string& b) { b[Description + 1] = '\x0F'; }, damaged},  // longer than the page
        {Agile, [](std::string& b) { b.replace(b.find("spinCount=\"100000\""), 18, "spinCount=\"\"      "); },
         damaged},
        {Agile, [](std::string& b) { b.replace(b.find("<p:encryptedKey"), 15, "<p:encryptedKex"); }, damaged},
        {Agile, [](std::string& b) { b.replace(b.find("AES"), 3, "XYZ"); },
         "the file is encrypted with the cipher XYZ-256-CBC, which this program does not know"},
        {Agile,
         [](std::string& b) {
             b[Description + 2] = 3;
             b[Description + 4] = 3;
         },
         "the file is encrypted with an encryption of version 3.3, which this program cannot read"},
        {Standard, [](std::string& b) { b[Description + 10] = 8; }, damaged},       // header size
        {RC4CryptoApi, [](std::string& b) { b[Description + 140] = 8; }, damaged},  // salt size
        {RC4CryptoApi, [](std::string& b) { b[Description + 26] = 0x03; },          // SHA-1 becomes MD5
         "the file is encrypted with the hash 32771, which this program cannot read"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reason);
        const std::string file = ChangedCopy(dir, c.File, c.Change);
        EXPECT_EQ(OpenError(file, c.File.Password), "Cannot open Access database " + file + ": " + c.Reason);
    }
}
