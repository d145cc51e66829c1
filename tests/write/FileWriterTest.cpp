/*
 * Checks the text-file writer. Start sets the file name, encoding and columns A and B, then calls
 * BeforeWork. Line writes one record, and AfterWork finishes the file, which each test reads back
 * as raw bytes. The cases cover encodings and byte-order marks, keeping an existing file as .bak,
 * date placeholders in the name, header and quoting, and a path that cannot be created.
 */
#include <filesystem>

#include "TestSupport.h"
#include "parse/UDateTime.h"
#include "write/UTxtWriter.h"

class FileWriterTest : public TTempHomeTest {
  protected:
    // A comma-separated writer of columns A and B into the file.
    void Start(TTxtWriter& writer, const std::string& fileName, const std::string& encoding = "UTF-8") {
        writer.SetFileName(fileName);
        writer.SetEncoding(encoding);
        writer.SetFieldNames({"A", "B"});
        writer.BeforeWork();
    }
    static void Line(TTxtWriter& writer, const std::string& a, const std::string& b) {
        writer.BeginRecord();
        writer.SetValue(0, a);
        writer.SetValue(1, b);
        writer.Write();
    }
};

TEST_F(FileWriterTest, EncodingsAndByteOrderMarks) {
    // Every value is quoted, the empty one as two quotes, and each line ends in CR LF. The UTF-16
    // case expects the same bytes as Unicode: the FF FE mark, then low byte first.
    struct Case {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"ANSI", "\"\xC3\xA9\",\"\"\r\n"},
        {"UTF-8", "\"\xC3\xA9\",\"\"\r\n"},
        {"UTF-8 + BOM", "\xEF\xBB\xBF\"\xC3\xA9\",\"\"\r\n"},
        {"Unicode", std::string("\xFF\xFE\"\0\xE9\0\"\0,\0\"\0\"\0\r\0\n\0", 18)},
        {"Unicode Big Endian", std::string("\xFE\xFF\0\"\0\xE9\0\"\0,\0\"\0\"\0\r\0\n", 18)},
        {"UTF-16", std::string("\xFF\xFE\"\0\xE9\0\"\0,\0\"\0\"\0\r\0\n\0", 18)},
    };
    for (const Case& c : cases) {
        TTxtWriter writer;
        Start(writer, Home.File("e.csv"), c.encoding);
        Line(writer, "\xC3\xA9", "");
        writer.AfterWork();
        EXPECT_EQ(ReadFileText(Home.File("e.csv")), c.bytes) << c.encoding;
    }
}

TEST_F(FileWriterTest, AnExistingFileIsKeptAsBak) {
    const std::string name = Home.File("out/sub/x.csv");
    // Three runs on one name; the first creates out/sub, the later ones find the file already
    // there.
    for (const char* value : {"first", "second", "third"}) {
        TTxtWriter writer;
        Start(writer, name);
        Line(writer, value, "");
        writer.AfterWork();
    }
    EXPECT_EQ(ReadFileText(name), "\"third\",\"\"\r\n");
    EXPECT_EQ(ReadFileText(name + ".bak"), "\"second\",\"\"\r\n");  // the older backup was replaced
}

TEST_F(FileWriterTest, DatePlaceholdersInTheName) {
    TTxtWriter writer;
    writer.SetFileName(Home.File("load_#yyyy#_#mm#.csv"));
    const TDateTime now = Now();
    char expected[32];
    std::snprintf(expected, sizeof expected, "load_%04d_%02d.csv", now.Year, now.Month);
    EXPECT_EQ(writer.FileName(), Home.File(expected));
    EXPECT_EQ(writer.Desc(), "To File: " + Home.File(expected));
}

TEST_F(FileWriterTest, HeaderQuotingAndLineBreaks) {
    TTxtWriter writer;
    writer.SetWithHeader(true);
    Start(writer, Home.File("h.csv"));
    // The quote is doubled and the CR LF inside the value becomes a space, giving "5"" x"; the
    // comma stays inside the quotes.
    Line(writer, "5\"\r\nx", "a,b");
    writer.AfterWork();
    EXPECT_EQ(ReadFileText(Home.File("h.csv")), "\"A\",\"B\"\r\n\"5\"\" x\",\"a,b\"\r\n");
}

TEST_F(FileWriterTest, AFileThatCannotBeCreatedFails) {
    // A file named plain blocks creating a directory of that name, so BeforeWork inside Start
    // throws.
    WriteFileText(Home.File("plain"), "x");
    TTxtWriter writer;
    EXPECT_THROW(Start(writer, Home.File("plain/x.csv")), EError);
}
