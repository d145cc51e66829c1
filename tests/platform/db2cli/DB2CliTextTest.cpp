#include <gtest/gtest.h>

#include "platform/db2cli/UDB2CliSession.h"
#include "platform/os/UUtf16.h"

namespace {

TEST(DB2ConnectionStringTest, BracesValuesThatWouldBreakTheString) {
    EXPECT_EQ(DB2ConnectionString("SAMPLE", "db.example.org", 50000, "alice", "s3cret"),
              "DATABASE=SAMPLE;HOSTNAME=db.example.org;PORT=50000;PROTOCOL=TCPIP;UID=alice;PWD=s3cret;");
    EXPECT_EQ(DB2ConnectionString("SAMPLE", "h", 0, "bob", "a;b}c{ "),
              "DATABASE=SAMPLE;HOSTNAME=h;PROTOCOL=TCPIP;UID=bob;PWD={a;b}}c{ };");
}

TEST(DB2CliUtf16Test, RoundTripsAllPlanesAndReplacesMalformedText) {
    const std::string text = "Zürich – 東京 😀";
    std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Zürich – 東京 😀");
    std::string bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    EXPECT_EQ(Utf16BytesToUtf8(bytes), text);

    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");          // cut sequence
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
    char16_t lone[] = {u'x', 0xD800};
    EXPECT_EQ(Utf16BytesToUtf8(std::string(reinterpret_cast<const char*>(lone), 4)), "x\xEF\xBF\xBD");
}

}  // namespace
