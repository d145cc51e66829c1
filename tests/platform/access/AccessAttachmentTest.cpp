// Attachment and multi-valued columns of Access-made files: the files read from their hidden
// tables, the marks of attachment columns in query results, and writes into such tables refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "DalTestSupport.h"
#include "platform/access/UAccessFile.h"
#include "platform/access/UAccessValue.h"
#include "support/TestSupport.h"

namespace {

using TFiles = std::vector<std::pair<std::string, std::string>>;  // name, contents

// A fixture file, a table and an attachment column, with the expected files of each row in the
// order the rows are read.
struct TAttachmentCase {
    const char* Fixture;
    const char* Table;
    const char* Column;
    std::vector<TFiles> Rows;  // in file order
};

// Finds a column by exact name; a miss records a test failure and returns 0, so the test goes on
// and fails at the later checks.
size_t ColumnIndex(const TAccessTableDef& def, const std::string& name) {
    for (size_t i = 0; i < def.Columns.size(); ++i)
        if (def.Columns[i].Name == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

}  // namespace

// Rows without attachments give an empty list, and data[1] alone stands for a row holding only the
// second file of the shared pair.
TEST(AccessAttachments, FilesOfEachRowWithTheirContents) {
    const TFiles none;
    const TFiles data = {{"test_data.txt", "this is some test data for attachment."},
                         {"test_data2.txt", "this is some more test data for attachment."}};
    const TAttachmentCase cases[] = {
        {"V2016/attachments.accdb",
         "Table1",
         "Attachments",
         {none,
          {{"attachment1.txt", "Attachment 1"}},
          {{"attachment1.txt", "Attachment 1"},
           {"attachment2.txt", "Attachment 2"},
           {"attachment3.txt", "Attachment 3"}}}},
        {"access-made/V2007/complexDataTestV2007.accdb",
         "Table1",
         "attach-data",
         {none, data, none, {data[1]}}},
        {"access-made/V2010/complexDataTestV2010.accdb",
         "Table1",
         "attach-data",
         {none, data, none, {data[1]}}},
    };
    for (const TAttachmentCase& c : cases) {
        SCOPED_TRACE(c.Fixture);
        // The reader returned by OpenTable must be advanced with Next before each row's
        // attachments are read.
        TAccessFile file(FixturePath(std::string("access/") + c.Fixture), true);
        auto reader = file.OpenTable(c.Table);
        size_t column = ColumnIndex(reader->Def(), c.Column);
        // The column's descriptor must mark it as an attachment, since ReadAttachments refuses any
        // other column.
        EXPECT_TRUE(reader->Def().Columns[column].Desc.Attachment);
        std::vector<TFiles> rows;
        while (reader->Next()) {
            TFiles files;
            for (const TAccessAttachment& a : reader->ReadAttachments(column))
                files.emplace_back(a.FileName, a.Contents);
            rows.push_back(files);
        }
        EXPECT_EQ(rows, c.Rows);
    }
}

// A multi-valued column is a complex column too but not an attachment, so ReadAttachments throws
// naming the column and its table.
TEST(AccessAttachments, OtherColumnsAreRefused) {
    TAccessFile file(FixturePath("access/access-made/V2007/complexDataTestV2007.accdb"), true);
    auto reader = file.OpenTable("Table1");
    ASSERT_TRUE(reader->Next());
    size_t multiValued = ColumnIndex(reader->Def(), "multi-value-data");
    EXPECT_FALSE(reader->Def().Columns[multiValued].Desc.Attachment);
    EXPECT_EQ(ErrorOf([&] { reader->ReadAttachments(multiValued); }),
              "Column multi-value-data of table Table1 is not an attachment column");
}

// Stored data: flag (1: deflated), unpacked length, then header length, version, extension length,
// the extension in UTF-16, the file.
TEST(AccessAttachments, StoredDataForms) {
    // header and plain are built with explicit lengths because they contain zero bytes that would
    // end a plain literal.
    const std::string header("\x14\0\0\0\x01\0\0\0\x04\0\0\0t\0x\0t\0\0\0", 20);
    const std::string plain = std::string("\0\0\0\0\x1a\0\0\0", 8) + header + "hello!";
    EXPECT_EQ(AttachmentFileContents(plain), "hello!");
    const std::string damaged = "The stored data of an attachment is damaged";
    // Each malformed input, including plain cut to its first 14 bytes, gives the same damaged-data
    // message.
    for (const std::string& bad : {std::string("\x01\0\0", 3), std::string("\x02\0\0\0\0\0\0\0", 8),
                                   std::string("\x01\0\0\0\x20\0\0\0xyz", 11), plain.substr(0, 14)})
        EXPECT_EQ(ErrorOf([&] { AttachmentFileContents(bad); }), damaged) << bad.size();
}

// Only a column that gives an attachment column's values as they are is marked: its contents are
// what a caller leaves behind when it reads the result.
TEST(AccessAttachments, QueryFieldsMarkAttachmentColumns) {
    // Only the attachment column reached through t.* and the plain alias files are marked;
    // concatenating with '' or taking max in a subquery removes the mark.
    TUniConnection c;
    ConnectAccess(c, "access-made/V2007/complexDataTestV2007.accdb");
    TUniQuery q(&c);
    q.SetSQL(
        "select t.*, [attach-data] as files, [attach-data] & '' as text, (select max([attach-data]) from "
        "Table1) as m "
        "from (select * from Table1) t where id = 'row2'");
    q.Open();
    std::vector<std::string> marked;
    for (int i = 0; i < q.FieldCount(); ++i)
        if (q.Fields(i).Attachment()) marked.push_back(q.Fields(i).FieldName());
    EXPECT_EQ(marked, (std::vector<std::string>{"attach-data", "files"}));
    // An attachment field read as a string lists its file names joined by a semicolon and a blank.
    EXPECT_EQ(q.FieldByName("files").AsString(), "test_data.txt; test_data2.txt");
}

// The SQL window's statements on a table with such columns name them and change nothing.
TEST(AccessAttachments, WritesIntoTablesWithComplexColumnsAreRefusedByName) {
    // Works on a copy in a temporary folder, given owner write permission, so a refusal comes from
    // the writer and not from the file system.
    TTempDir dir;
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = dir.File("complex.accdb");
    std::filesystem::copy_file(FixturePath("access/access-made/V2007/complexDataTestV2007.accdb"),
                               c.Database);
    std::filesystem::permissions(c.Database, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    RegisterAccessProvider();
    c.Connect();
    const std::vector<std::string> before = QueryRows(c, "select * from Table1");
    // All four statements, including an insert that names only id, fail with the same text naming
    // every complex column of the table.
    const std::string refusal =
        "Cannot write table 'Table1': columns 'VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880', "
        "'multi-value-data', 'attach-data' hold attachments, multiple values or a memo's history, "
        "which this writer cannot write";
    for (const char* sql : {"insert into Table1 (id) values ('row5')", "update Table1 set [memo-data] = 'x'",
                            "update Table1 set [attach-data] = 7", "delete from Table1 where id = 'row1'"}) {
        TUniQuery q(&c);
        q.SetSQL(sql);
        EXPECT_EQ(ErrorOf([&] { q.Execute(); }), refusal) << sql;
    }
    // The rows read afterwards equal those read before, so no refused statement changed anything.
    EXPECT_EQ(QueryRows(c, "select * from Table1"), before);
}
