#include "TestSupport.h"
#include "platform/os/UPasswordScrambler.h"
#include "platform/os/URegistry.h"

class PasswordScramblerTest : public TTempHomeTest {};

namespace {
std::string ErrorOf(const std::string& scrambled) {
    try {
        DecryptPassword(scrambled);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
}  // namespace

// Reference values computed independently (MD5 of the phrase's first UTF-16LE bytes, openssl des-ecb).
TEST_F(PasswordScramblerTest, KnownAnswersAndLengths) {
    EXPECT_EQ(EncryptPassword("password"), "7362984fb5e0113e");
    EXPECT_EQ(EncryptPassword("password1"), "7362984fb5e0113e90eeae006f8797a1");
    EXPECT_EQ(DecryptPassword("7362984FB5E0113E90EEAE006F8797A1"), "password1");
}

TEST_F(PasswordScramblerTest, RoundTrips) {
    for (std::string p : {"a", "12345678", "with space;and=signs\"", "caf\xC3\xA9 \xC3\xBF"}) {
        std::string s = EncryptPassword(p);
        EXPECT_EQ(s.size() % 16, 0u) << p;
        EXPECT_EQ(DecryptPassword(s), p);
    }
}

TEST_F(PasswordScramblerTest, Errors) {
    EXPECT_EQ(ErrorOf("7362984fb5e0113g"), "Error: not a Hex String");
    EXPECT_EQ(ErrorOf("zz"), "Error: not a Hex String");
    try {
        EncryptPassword(std::string("abc\0", 4));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
}

TEST_F(PasswordScramblerTest, PassPhraseIsASetting) {
    std::string withDefault = EncryptPassword("password");
    RegWriteString("Software\\Korvane\\Marrowgate", "PassPhrase", "99999");
    EXPECT_NE(EncryptPassword("password"), withDefault);
    EXPECT_EQ(DecryptPassword(EncryptPassword("password")), "password");
}
