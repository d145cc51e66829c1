// Runs the examples of the manual pages and of the README as they are printed: their session files
// and the command blocks marked "example-commands", against an Access file and an embedded DB2
// database that hold the tables the examples name.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "EmbeddedDatabase.h"
#include "FakeCrontab.h"
#include "TestSupport.h"
#include "cmdline/UBatchOptions.h"
#include "platform/os/UTextUtil.h"

namespace {

struct TExample {
    std::string Name;  // the session file's name; empty for commands
    std::string Text;
};

// How a page marks an example: a line "<Prefix>example-... [NAME]<Suffix>", then the block between
// the lines Open and Close.
struct TMarkup {
    std::string Prefix, Suffix, Open, Close;
    bool Roff;
};
const TMarkup ManualMarkup{".\\\" ", "", ".nf", ".fi", true};
const TMarkup ReadmeMarkup{"<!-- ", " -->", "```", "```", false};

// The roff escapes the examples use, as a reader of the page sees them.
std::string Unescaped(const std::string& line) {
    return ReplaceAll(ReplaceAll(ReplaceAll(line, "\\-", "-"), "\\e", "\\"), "\\&", "");
}

// The NAME of a line "<Prefix><marker> [NAME]<Suffix>"; nothing for any other line.
std::optional<std::string> MarkedName(const std::string& line, const std::string& marker,
                                      const TMarkup& markup) {
    const std::string tag = markup.Prefix + marker;
    if (!StartsWith(line, tag) || !EndsWith(line.substr(tag.size()), markup.Suffix)) return std::nullopt;
    return Trim(line.substr(tag.size(), line.size() - tag.size() - markup.Suffix.size()));
}

std::vector<TExample> Examples(const std::string& page, const std::string& marker, const TMarkup& markup) {
    std::vector<TExample> examples;
    const std::vector<std::string> lines = SplitString(ReadFileText(page), '\n');
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::optional<std::string> name = MarkedName(lines[i], marker, markup);
        if (!name || lines[i + 1] != markup.Open) continue;
        TExample example{*name, ""};
        for (i += 2; i < lines.size() && lines[i] != markup.Close; ++i)
            example.Text += (markup.Roff ? Unescaped(lines[i]) : lines[i]) + "\n";
        examples.push_back(example);
    }
    return examples;
}

std::string Document(const std::string& path) {
    return std::string(MG_FIXTURES) + "/../../" + path;
}
std::string ManPage(const std::string& name) {
    return Document("doc/man/" + name);
}

const char* const Password = "secret";

class ManualExamplesTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
        ::setenv("MARROWGATE_PASSWORD", Password, 1);
        CreateEmbeddedDatabase("SAMPLE", "admin", Password);
        Sql("--provider Access --database shop.mdb --option CreateIfMissing=True",
            "create table [Customers] ([ID] long, [Name] text(40), [City] text(30));"
            "insert into [Customers] values (1, 'Ann Lee', 'Lisboa');"
            "insert into [Customers] values (2, 'Bo Wang', 'Koeln');"
            "create table [Orders] ([ID] long, [CustomerID] long, [Amount] currency);"
            "insert into [Orders] values (1, 1, 99.9); insert into [Orders] values (2, 2, 10.25);"
            "insert into [Orders] values (3, 1, 7.5);"
            "create table [North] ([Shop] text(20), [Sales] double); insert into [North] values ('Oslo', "
            "1500.5);"
            "create table [South] ([Shop] text(20), [Sales] double); insert into [South] values ('Napoli', "
            "980);"
            "create table [East] ([Shop] text(20), [Sales] double); insert into [East] values ('Krakow', "
            "640)");
        Sql("--provider DB2 --database SAMPLE --user admin",
            "create table CUSTOMERS (ID integer not null, NAME varchar(40), CITY varchar(30));"
            "create table SPENDING (CUSTOMER varchar(40), ORDERS integer, TOTAL decimal(19,4));"
            "create table REGION_SALES (SHOP varchar(20), SALES double); create schema ARCHIVE");
        for (const TExample& session : Examples(ManPage("marrowgate.1"), "example-session", ManualMarkup))
            Sessions[session.Name] = session.Text;
    }
    void TearDown() override {
        ::unsetenv("DB2EMBED_HOME");
        ::unsetenv("MARROWGATE_PASSWORD");
        TTempHomeTest::TearDown();
    }

    // The commands run by sh in the test's home folder, finding the built programs first; stderr
    // joins stdout.
    TCommandResult Run(const std::string& commands) {
        WriteFileText(Home.File("commands.sh"), commands);
        return RunCommand("cd " + ShellQuote(Home.File("")) + " && PATH=" + ShellQuote(MG_BIN_DIR) +
                          ":\"$PATH\" sh -e commands.sh 2>&1");
    }

    void Sql(const std::string& database, const std::string& script) {
        TCommandResult run = Run("marrowgate-sql " + database + " --file - <<'SQL'\n" + script + "\nSQL\n");
        EXPECT_EQ(run.Status, 0) << run.Output;
    }

    std::string DB2(const std::string& select) {
        return Run("marrowgate-sql --provider DB2 --database SAMPLE --user admin " + ShellQuote(select))
            .Output;
    }

    std::map<std::string, std::string> Sessions;  // file name = text
};

// One session of each kind, each run as written.
TEST_F(ManualExamplesTest, SessionFilesRun) {
    std::set<std::string> kinds;
    for (const auto& [name, text] : Sessions) kinds.insert(name.substr(name.rfind('.')));
    ASSERT_EQ(kinds, (std::set<std::string>{".ula", ".uld", ".ulq", ".uls"}));
    for (const auto& [name, text] : Sessions) {
        WriteFileText(Home.File(name), text);
        TCommandResult run =
            Run("marrowgate session=" + name +
                " logfile=run.log access_database=shop.mdb db2_server=SAMPLE db2_username=admin");
        EXPECT_EQ(run.Status, 0) << name << ": " << run.Output << ReadFileText(Home.File("run.log"));
    }
    EXPECT_EQ(DB2("select count(*) from CUSTOMERS"), "1\n2\n");
    EXPECT_EQ(DB2("select CUSTOMER, ORDERS from SPENDING order by 1"),
              "CUSTOMER,ORDERS\nAnn Lee,2\nBo Wang,1\n");
    EXPECT_EQ(DB2("select count(*) from ARCHIVE.\"Orders\""), "1\n3\n");
    EXPECT_EQ(DB2("select SHOP from REGION_SALES order by 1"), "SHOP\nKrakow\nNapoli\nOslo\n");
}

// The command blocks of both manual pages, each as one shell script.
TEST_F(ManualExamplesTest, CommandsRun) {
    TFakeCrontab crontab;
    WriteFileText(Home.File("customers.uld"), Sessions["customers.uld"]);
    for (const std::string page : {"marrowgate.1", "marrowgate-sql.1"}) {
        const std::vector<TExample> blocks = Examples(ManPage(page), "example-commands", ManualMarkup);
        ASSERT_FALSE(blocks.empty()) << page;
        for (const TExample& block : blocks) {
            TCommandResult run = Run(block.Text);
            EXPECT_EQ(run.Status, 0) << page << ":\n" << block.Text << run.Output;
        }
    }
    EXPECT_NE(crontab.Text().find("# Marrowgate task: nightly\n30 2 * * * "), std::string::npos)
        << crontab.Text();
    EXPECT_EQ(DB2("select count(*) from CUSTOMERS"), "1\n2\n");
}

// The README's command blocks in order, as a clone's user runs them: its session file is daily.uld
// with the logon sections the wizard saves, and the built programs are in build/release/bin.
TEST_F(ManualExamplesTest, ReadmeCommandsRun) {
    TFakeCrontab crontab;
    const std::vector<TExample> sessions = Examples(Document("README.md"), "example-session", ReadmeMarkup);
    ASSERT_EQ(sessions.size(), 1u);
    WriteFileText(Home.File(sessions[0].Name),
                  sessions[0].Text +
                      "[SourceDB]\nDBType=Access\nDatabase=shop.mdb\n"
                      "[TargetDB]\nDBType=DB2\nDatabase=SAMPLE\nUsername=admin\n");
    WriteFileText(Home.File("nightly.txt"), sessions[0].Name + "\n");
    WriteFileText(Home.File("load.sql"), "create table T (A integer);\ninsert into T values (1);\n");
    std::filesystem::create_directories(Home.File("build/release"));
    std::filesystem::create_directory_symlink(MG_BIN_DIR, Home.File("build/release/bin"));

    const std::vector<TExample> blocks = Examples(Document("README.md"), "example-commands", ReadmeMarkup);
    ASSERT_FALSE(blocks.empty());
    for (const TExample& block : blocks) {
        TCommandResult run = Run(block.Text);
        EXPECT_EQ(run.Status, 0) << block.Text << run.Output;
    }
    EXPECT_NE(crontab.Text().find("# Marrowgate task: nightly\n30 2 * * * "), std::string::npos)
        << crontab.Text();
    EXPECT_EQ(DB2("select NAME from CUSTOMERS order by ID"), "NAME\nAnn Lee\nBo Wang\n");
    EXPECT_EQ(DB2("select A from T"), "A\n1\n");
    EXPECT_EQ(Run("marrowgate-sql --provider Access --database new.mdb 'select A from T'").Output, "A\n1\n");
    // load.sql's row in STAGING, and its copy through EXPORT and IMPORT.
    EXPECT_EQ(Run("MARROWGATE_PASSWORD=pw db2embed -u admin -c STAGING 'select A from T'").Output,
              "A\n1\n1\n");
}

}  // namespace
