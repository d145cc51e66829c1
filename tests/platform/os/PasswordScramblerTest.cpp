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

// One byte per character while every character fits (what other installations read); UTF-8 bytes
// behind "utf8:" otherwise. Stored values of the one-byte form decode as they always did.
TEST_F(PasswordScramblerTest, StoredFormsByCharacterRange) {
    struct Case {
        std::string password, stored;
    };
    for (const Case& c : {Case{"caf\xC3\xA9", "348ceef7a305e600"},  // U+00E9 as byte E9
                          Case{"Pass\xE2\x82\xAC"
                               "1",
                               "utf8:16544676fdcbaf77"}}) {  // U+20AC as E2 82 AC
        EXPECT_EQ(EncryptPassword(c.password), c.stored);
        EXPECT_EQ(DecryptPassword(c.stored), c.password);
    }
    // The value the one-byte form wrote for Pass\u20AC1 (low byte AC) still reads as it did.
    EXPECT_EQ(DecryptPassword("d49c19c59218bd8c"),
              "Pass\xC2\xAC"
              "1");
}

TEST_F(PasswordScramblerTest, RoundTrips) {
    for (std::string p : {"a", "12345678", "with space;and=signs\"", "caf\xC3\xA9 \xC3\xBF", "\xE2\x82\xAC",
                          "\xF0\x9F\x94\x91 key \xE6\x97\xA5\xE6\x9C\xAC"}) {
        std::string s = EncryptPassword(p);
        EXPECT_EQ((s.size() - (s.starts_with("utf8:") ? 5 : 0)) % 16, 0u) << p;
        EXPECT_EQ(DecryptPassword(s), p);
    }
}

TEST_F(PasswordScramblerTest, Errors) {
    EXPECT_EQ(ErrorOf("7362984fb5e0113g"), "Error: not a Hex String");
    EXPECT_EQ(ErrorOf("zz"), "Error: not a Hex String");
    EXPECT_EQ(ErrorOf("utf8:zz"), "Error: not a Hex String");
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
