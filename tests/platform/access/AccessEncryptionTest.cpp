// Files encrypted with a password through the Access provider: the logon's password opens them,
// a missing, wrong or cut file fails saying which, and writing into them stays refused.
#include <gtest/gtest.h>

#include "DalTestSupport.h"
#include "platform/access/jet/UJetDatabase.h"

namespace {

// One encrypted fixture: the file and its password, a plain fixture holding the same table, and
// the query whose rows must match on both.
struct TEncryptedCase {
    const char* File;
    const char* Password;
    const char* Plain;  // the same table, not encrypted
    const char* Sql;
};

// Two of the three passwords hold non-ASCII characters, so how the password text is encoded
// matters as much as the decryption itself.
const TEncryptedCase Cases[] = {
    {"encryption/office-agile-4.2.accdb", "password", "password/V2000_no-password.mdb",
     "select * from [Table1] order by [ID]"},
    {"encryption/agile.accdb", "Pässwörd-€", "access-made/V2010/testEmoticonsV2010.accdb",
     "select * from [data] order by [key]"},
    {"encryption/standard.accdb", "Pässwörd-€", "V2016/longtext.accdb", "select * from [Table1]"},
};
const TEncryptedCase& Agile = Cases[1];

// Connects to the given file with the given password and returns the text that ErrorOf catches
// from Connect.
std::string ConnectError(const std::string& file, const std::string& password) {
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = file;
    c.Password = password;
    return ErrorOf([&] { c.Connect(); });
}

}  // namespace

// The encrypted file is opened with its password given directly, while the plain file goes through
// ConnectAccess; the two results must then hold the same rows.
TEST(AccessEncryption, TheLogonPasswordOpensTheFile) {
    RegisterAccessProvider();
    for (const TEncryptedCase& f : Cases) {
        SCOPED_TRACE(f.File);
        TUniConnection encrypted, plain;
        encrypted.ProviderName = "Access";
        encrypted.Database = FixturePath(std::string("access/") + f.File);
        encrypted.Password = f.Password;
        encrypted.Connect();
        ConnectAccess(plain, f.Plain);
        const auto rows = QueryRows(plain, f.Sql);
        // A non-empty reference keeps the comparison below from passing on two empty results.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(QueryRows(encrypted, f.Sql), rows);
    }
}

TEST(AccessEncryption, MissingWrongOrCutFailsSayingWhich) {
    RegisterAccessProvider();
    TTempDir dir;
    const std::string file = FixturePath(std::string("access/") + Agile.File);
    const std::string whole = ReadFileText(file);
    // The copy holds only the first half of the file plus 100 bytes. Opened with the right
    // password, it must be reported as damaged, not as a wrong password.
    WriteFileText(dir.File("cut.accdb"), whole.substr(0, whole.size() / 2 + 100));
    // The wrong password is the first case's password: it is valid for another fixture but not for
    // this one.
    const struct {
        std::string File, Password, Reason;
    } cases[] = {
        {file, "", "the file is encrypted with a password and none was given"},
        {file, "password", "the file is encrypted with a password and the password given is not it"},
        {dir.File("cut.accdb"), Agile.Password, "the file is truncated or damaged"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectError(c.File, c.Password),
                  "Cannot open Access database " + c.File + ": " + c.Reason);
}

TEST(AccessEncryption, WritingStaysRefused) {
    RegisterAccessProvider();
    TTempDir dir;
    const std::string file = dir.File("agile.accdb");
    const std::string original = ReadFileText(FixturePath(std::string("access/") + Agile.File));
    // The test works on a temporary copy, so the last check can show that the file's bytes were
    // left unchanged.
    WriteFileText(file, original);
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = file;
    c.Password = Agile.Password;
    c.Connect();
    TUniQuery q(&c);
    q.SetSQL("insert into [data] ([key], [data]) values (1, 'x')");
    // The query's error only has to contain the refusal, while opening the file for writing
    // directly must give exactly that text.
    EXPECT_NE(ErrorOf([&] { q.Execute(); }).find("The file is encoded or encrypted; it cannot be written"),
              std::string::npos);
    EXPECT_EQ(ErrorOf([&] { TJetDatabase::Open(file, Agile.Password); }),
              "The file is encoded or encrypted; it cannot be written");
    EXPECT_EQ(ReadFileText(file), original);
}
