/*
 * Checks how the config ini in a temporary home sets the read buffer, the reader's fetch rows and
 * the default field type. It also checks how the launch dialog flag is written under ProductRegKey
 * and read back from it.
 */
#include "TestSupport.h"
#include "base/USettings.h"
#include "platform/os/UFolders.h"
#include "platform/os/URegistry.h"

class SettingsTest : public TTempHomeTest {};

TEST_F(SettingsTest, ReadBufferAndDefaultFieldTypeFromConfigIni) {
    // Each row gives an ini text and the ReadBuffer and ReaderFetchRows values expected after
    // loading it. A [DBRead] value of 200 wins over [Unload], while 50 gives way to [Unload]'s
    // 500. The fetch rows follow the read buffer only from 1 to 65535 (65535 stays, 70000, 0 and
    // -3 give 50). Text that is not a number gives 50 for both.
    struct Case {
        const char* ini;
        int readBuffer;
        int fetchRows;
    } cases[] = {
        {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=500\n", 500, 500},
        {"[DBRead]\nReadBuffer=200\n[Unload]\nReadBuffer=500\n", 200, 200},
        {"[Unload]\nReadBuffer=70000\n", 70000, 50},
        {"[DBRead]\nReadBuffer=0\n", 0, 50},
        {"[DBRead]\nReadBuffer=-3\n", -3, 50},
        {"[DBRead]\nReadBuffer=65535\n", 65535, 65535},
        {"[DBRead]\nReadBuffer=abc\n[Unload]\nReadBuffer=x\n", 50, 50},
    };
    // The file is rewritten and loaded again for each row, so the row for text that is not a
    // number shows that 50 comes back even after the previous row loaded 65535.
    for (const Case& c : cases) {
        WriteFileText(ConfigIniFileName(), c.ini);
        LoadConfigValues();
        EXPECT_EQ(ReadBuffer(), c.readBuffer) << c.ini;
        EXPECT_EQ(ReaderFetchRows(), c.fetchRows) << c.ini;
    }

    // The default field type comes from [DBImport] and is taken verbatim, parentheses included.
    WriteFileText(ConfigIniFileName(), "[DBImport]\nDefaultFieldType=varchar(100)\n");
    LoadConfigValues();
    EXPECT_EQ(DefaultFieldType(), "varchar(100)");
}

// No ini is written in this test's home, so both values keep their built-in defaults.
TEST_F(SettingsTest, NoConfigIniLeavesTheDefaults) {
    LoadConfigValues();
    EXPECT_EQ(ReadBuffer(), 50);
    EXPECT_EQ(DefaultFieldType(), "");
}

TEST_F(SettingsTest, LaunchSetting) {
    // With nothing stored yet the dialog is enabled, and the load leaves NotShowLaunch as the only
    // value under the key.
    LoadLaunchSetting();
    EXPECT_TRUE(LaunchDialogEnabled());
    EXPECT_TRUE(RegValueNames(ProductRegKey) == std::vector<std::string>{"NotShowLaunch"});

    SetLaunchDialogEnabled(false);  // "Do not show on start" ticked
    SaveLaunchSetting();
    // A ticked box is stored as the text "-1".
    EXPECT_EQ(RegReadString(ProductRegKey, "NotShowLaunch"), "-1");
    // Setting the flag back to true first makes the false read afterwards prove that the load took
    // it from the stored value.
    SetLaunchDialogEnabled(true);
    LoadLaunchSetting();
    EXPECT_FALSE(LaunchDialogEnabled());

    // "0", "False" and an empty value all count as not ticked; "TRUE", "1" and "7" below all count
    // as ticked.
    for (const char* value : {"0", "False", ""}) {
        RegWriteString(ProductRegKey, "NotShowLaunch", value);
        LoadLaunchSetting();
        EXPECT_TRUE(LaunchDialogEnabled()) << value;
    }
    for (const char* value : {"TRUE", "1", "7"}) {
        RegWriteString(ProductRegKey, "NotShowLaunch", value);
        LoadLaunchSetting();
        EXPECT_FALSE(LaunchDialogEnabled()) << value;
    }
}
