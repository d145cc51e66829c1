#include "TestSupport.h"
#include "platform/os/UWindowsTextFile.h"

TEST(WindowsTextFileTest, LinesAsUtf8ByTheWindowsRule) {
    TTempDir dir;
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a.uld\r\n\r\nb.uld\r\n"s, {"a.uld", "", "b.uld"}},  // CR LF, an empty line kept
        {"\xEF\xBB\xBF"
         "a\nb"s,
         {"a", "b"}},                                                 // UTF-8 BOM, no final break
        {"caf\xC3\xA9.uld\n"s, {"caf\xC3\xA9.uld"}},                  // plain UTF-8
        {"caf\xE9 \x80.uld\r\n"s, {"caf\xC3\xA9 \xE2\x82\xAC.uld"}},  // Windows-1252
        {"\xFF\xFE"
         "a\0\xE9\0\r\0\n\0b\0"s,
         {"a\xC3\xA9", "b"}},  // UTF-16 LE with BOM
        {"\xFE\xFF"
         "\0a\0\xE9\0\n\0b"s,
         {"a\xC3\xA9", "b"}},  // UTF-16 BE with BOM
    };
    for (const Case& c : cases) {
        WriteFileText(dir.File("f.txt"), c.bytes);
        EXPECT_EQ(SplitTextLines(ReadWindowsTextFile(dir.File("f.txt"))), c.lines) << c.bytes;
    }
    EXPECT_EQ(ErrorOf([&] { ReadWindowsTextFile(dir.File("missing.txt")); }),
              "Cannot open file \"" + dir.File("missing.txt") + "\": No such file or directory");
    EXPECT_EQ(ErrorOf([&] { ReadWindowsTextFile(dir.Path()); }),
              "Cannot read file \"" + dir.Path() + "\": Is a directory");
}
