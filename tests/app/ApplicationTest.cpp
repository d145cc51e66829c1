#include "TestSupport.h"
#include "app/UMarrowgate.h"
#include "base/UAppObjects.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/UDBObjectFactory.h"
#include "engine/EngineTestStart.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "read/UDataReader.h"

namespace {

class ApplicationTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        StartEngineTests();
    }
    void TearDown() override {
        if (TApp::Exists()) delete &TApp::Instance();
        TTempHomeTest::TearDown();
    }
};

}  // namespace

TEST(ApplicationNameTest, FirstLowerCaseExeRemoved) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/opt/bin/marrowgate", "marrowgate"}, {"/opt/Tool.exe", "Tool"},
        {"/opt/TOOL.EXE", "TOOL.EXE"},  // the match is case-sensitive
        {"/opt/a.exe.exe", "a.exe"},    // only the first occurrence
        {"/opt/x.exe/tool", "tool"},    // the folder does not count
    };
    for (const Case& c : cases) EXPECT_EQ(AppNameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(FormatOSDescription("Linux", 6, 1, 12, 0, "64-bit Edition"),
              "Linux (Version 6.1, Build 12, 64-bit Edition)");
    EXPECT_EQ(FormatOSDescription("Windows XP", 5, 1, 2600, 3, "32-bit Edition"),
              "Windows XP Service Pack 3 (Version 5.1, Build 2600, 32-bit Edition)");
}

TEST_F(ApplicationTest, AccessorsWithoutAnApplicationObject) {
    EXPECT_EQ(ErrorOf([] { TApp::Instance(); }), "TApp not create.");
    EXPECT_EQ(ErrorOf([] { ConvertApp(); }), "TConvertApp not create.");
    EXPECT_EQ(ErrorOf([] { DBConvertApp(); }), "TDBConvertApp not create.");
    EXPECT_FALSE(IsGUIRunning());
}

TEST_F(ApplicationTest, OneObjectBuildsAndPublishesBothDatabases) {
    TApp& app = TMarrowgate::Instance();
    EXPECT_EQ(&TMarrowgate::Instance(), &app);
    EXPECT_THROW(TMarrowgate(), EAbort);  // a second object is never built
    EXPECT_EQ(&TApp::Instance(), &app);

    TDBConvertApp& db = DBConvertApp();
    EXPECT_EQ(db.SourceDBType(), "Access");
    EXPECT_EQ(db.DestDBType(), "DB2");
    const TAppObjects& published = AppObjects();
    EXPECT_EQ(published.SourceFactory, db.SourceFactory());
    EXPECT_EQ(published.DestFactory, db.DestFactory());
    EXPECT_NE(published.SourceFactory, published.DestFactory);
    EXPECT_EQ(published.SourceConvertFactory->GetConnection(), &db.SourceFactory()->GetConnection());
    EXPECT_EQ(published.DestConvertFactory->GetConnection(), &db.DestFactory()->GetConnection());
    EXPECT_EQ(published.SessionObjectFactory, db.SessionObjectFactory());
    EXPECT_TRUE(ReadDateTimeAsText());
    EXPECT_EQ(db.LogonBatchFileCreator().SourceLogonOption(), db.SourceLogonOption());
    EXPECT_EQ(db.LogonBatchFileCreator().DestLogonOption(), db.DestLogonOption());

    delete &app;
    EXPECT_FALSE(TApp::Exists());
    EXPECT_EQ(AppObjects().SourceFactory, nullptr);
    EXPECT_EQ(AppObjects().SessionObjectFactory, nullptr);
}

TEST_F(ApplicationTest, DatabaseInfoOnlyOnceLoggedOn) {
    TDBConvertApp& app = dynamic_cast<TDBConvertApp&>(TMarrowgate::Instance());
    std::string file = Home.File("info.mdb");
    {  // the application object has registered the Access provider
        TUniConnection create;
        create.ProviderName = "Access";
        create.Database = file;
        create.SpecificOptions["CreateIfMissing"] = "True";
        create.Connect();
    }
    EXPECT_EQ(app.GetSourceDBInfo(), "");
    EXPECT_EQ(app.GetDestDBInfo(), "");
    std::vector<std::string> lines = SplitString(ReplaceAll(app.GetSystemInfo(), "\r\n", "\n"), '\n');
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("(Version "), std::string::npos);
    EXPECT_TRUE(StartsWith(lines[1], "System Language: "));
    EXPECT_TRUE(StartsWith(lines[2], "System Decimal Separator: "));

    TNameValueList params;
    params.SetValue("access_database", file);
    ASSERT_TRUE(app.SourceFactory()->GetLogon().LogonByParams(params));
    EXPECT_TRUE(StartsWith(app.GetSourceDBInfo(), "DB Type: Access\r\nVersion: "));
    EXPECT_NE(app.GetSystemInfo().find("\r\nSource DB Version: "), std::string::npos);
    EXPECT_EQ(app.GetSystemInfo().find("Dest DB Version"), std::string::npos);
}
