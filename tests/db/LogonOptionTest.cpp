/*
 * Tests the Access and DB2 logon options. They are saved to and loaded from an INI section and the
 * registry, read from command-line parameters and written back as parameter text, applied to a
 * connection and named from it, validated, and the DB2 CLI driver folder is stored as a setting.
 * Passwords, the SSH one included, are stored only scrambled by EncryptPassword and only when
 * saving is requested; otherwise an empty value is written. Each test runs under the TTempHomeTest
 * fixture, whose Home builds the file paths used.
 */
#include "TestSupport.h"
#include "db/access/UAccessDBLogonOption.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UPasswordScrambler.h"
#include "platform/os/URegistry.h"

class LogonOptionTest : public TTempHomeTest {};

namespace {
// Pairs go through SetValue in order, so a later name differing only in case replaces an earlier
// one.
TNameValueList Params(std::initializer_list<std::pair<const char*, const char*>> entries) {
    TNameValueList list;
    for (auto [n, v] : entries) list.SetValue(n, v);
    return list;
}
}  // namespace

TEST_F(LogonOptionTest, IniSectionRoundTripKeepsThePasswordScrambled) {
    TDB2DBLogonOption db2;
    db2.Username = "admin";
    db2.Password = "s3cret!";
    db2.SavePassword = true;
    db2.Database = "SAMPLE";
    db2.Hostname = "db.example";
    db2.Port = "50001";
    db2.Protocol = "TCPIP";
    db2.UseUnicode = "True";
    std::string file = Home.File("daily.uld");
    db2.SaveToIni(file, "TargetDB");

    TMyIniFile ini(file);
    // Comparing with EncryptPassword requires scrambling to give the same text for the same input
    // each time. PasswordEncrypted=1 tells the loader to unscramble.
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("s3cret!"));
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "DB2");
    EXPECT_EQ(ReadFileText(file).find("s3cret!"), std::string::npos);

    TDB2DBLogonOption loaded;
    // The section name is matched without regard to case.
    loaded.LoadFromIni(file, "targetdb");
    EXPECT_EQ(loaded.Password, "s3cret!");
    EXPECT_EQ(loaded.Username, "admin");
    EXPECT_EQ(loaded.Hostname, "db.example");
    EXPECT_EQ(loaded.Port, "50001");
    EXPECT_EQ(loaded.Protocol, "TCPIP");
    EXPECT_EQ(loaded.UseUnicode, "True");

    // Without SavePassword the section keeps no password, not even scrambled.
    db2.SavePassword = false;
    db2.SaveToIni(file, "TargetDB");
    // Saving again without SavePassword writes an empty Password rather than removing the key,
    // which is why the "(none)" default never shows.
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", "(none)"), "");
    loaded.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(loaded.Password, "");

    // Defaults of a sparse section; a plain password is taken as it stands.
    WriteFileText(file, "[SourceDB]\r\nPassword=plain\r\nDatabase=x\r\n");
    TDB2DBLogonOption sparse;
    sparse.LoadFromIni(file, "SourceDB");
    EXPECT_EQ(sparse.Password, "plain");
    EXPECT_EQ(sparse.Port, "");
    EXPECT_EQ(sparse.Protocol, "Standard");
    EXPECT_EQ(sparse.UseUnicode, "False");
}

// Reading past damage is a session's or a run's choice: a section carries the key only when it asks,
// and the connection gets the option only then.
TEST_F(LogonOptionTest, ReadDamagedOnlyWhereASessionAsksForIt) {
    const std::string file = Home.File("salvage.uld");
    TAccessDBLogonOption access;
    access.Database = "/data/orders.mdb";
    access.SaveToIni(file, "SourceDB");
    // The ReadDamaged key is written only while the flag is set.
    EXPECT_EQ(ReadFileText(file).find("ReadDamaged"), std::string::npos);
    access.ReadDamaged = true;
    access.SaveToIni(file, "SourceDB");
    TAccessDBLogonOption loaded;
    loaded.LoadFromIni(file, "SourceDB");
    EXPECT_TRUE(loaded.ReadDamaged);
    TUniConnection connection;
    loaded.AssignToConnection(connection);
    EXPECT_EQ(connection.SpecificOptions["ReadDamaged"], "True");
    loaded.ReadDamaged = false;
    loaded.AssignToConnection(connection);
    // Applying the option with the flag off removes ReadDamaged from the reused connection.
    EXPECT_EQ(connection.SpecificOptions.count("ReadDamaged"), 0u);
    loaded.SaveToIni(file, "SourceDB");
    loaded.LoadFromIni(file, "SourceDB");
    EXPECT_FALSE(loaded.ReadDamaged);
    TAccessDBLogonOption fromParams;
    // access_read_damaged "1" counts as true.
    fromParams.LoadFromParams(Params({{"access_database", "/x.mdb"}, {"access_read_damaged", "1"}}));
    EXPECT_TRUE(fromParams.ReadDamaged);
}

TEST_F(LogonOptionTest, RegistryListWithEncodedNames) {
    TAccessDBLogonOption access;
    access.Database = "C:\\data\\orders.mdb";
    access.Password = "pw";
    access.SavePassword = false;
    std::string name = access.Database;
    access.SaveToRegistry(name);
    access.SetLastServer("Source", name);

    // The registry key name stores the path's backslashes as "//".
    std::string key = "Software\\Korvane\\AccessList\\C://data//orders.mdb";
    EXPECT_EQ(RegReadString(key, "Password"), "");  // not saved without SavePassword
    RegWriteString("Software\\Korvane\\AccessList\\LastTime", "x", "1");
    RegWriteString("Software\\Korvane\\AccessList\\D:_$slash$_old.mdb", "Database", "old");
    // Listing decodes both "//" and "_$slash$_" back to backslashes, and leaves out the LastTime
    // entry.
    EXPECT_EQ(access.GetServerList(), (std::vector<std::string>{"C:\\data\\orders.mdb", "D:\\old.mdb"}));
    EXPECT_EQ(access.GetLastServer("Source"), name);

    access.SavePassword = true;
    access.UseUnicode = "True";
    access.SaveToRegistry(name);
    TAccessDBLogonOption loaded;
    loaded.LoadFromRegistry(name);
    EXPECT_EQ(loaded.Password, "pw");
    EXPECT_EQ(loaded.Database, "C:\\data\\orders.mdb");
    // UseUnicode "True" comes back from the registry as "-1".
    EXPECT_EQ(loaded.UseUnicode, "-1");

    TDB2DBLogonOption db2;
    // An older entry's Server value loads into Database, and a missing unicode setting reads as
    // "0".
    RegWriteString("Software\\Korvane\\DB2List\\u@old", "Server", "LEGACY");
    db2.LoadFromRegistry("u@old");
    EXPECT_EQ(db2.Database, "LEGACY");
    EXPECT_EQ(db2.UseUnicode, "0");
}

// The tunnel's settings, the key file among them, come back from both stores; the SSH password
// only scrambled and only when it is to be saved.
TEST_F(LogonOptionTest, SSHSettingsRoundTripThroughBothStores) {
    // Each store supplies a save, a load and a reader of the stored SSH password. Both stores are
    // run with saving on and off.
    const std::string file = Home.File("daily.uld");
    struct {
        const char* name;
        std::function<void(const TDBLogonOption&)> save;
        std::function<void(TDBLogonOption&)> load;
        std::function<std::string()> stored;  // the stored SSH password text
    } stores[] = {
        {"registry", [](const TDBLogonOption& o) { o.SaveToRegistry("admin@db"); },
         [](TDBLogonOption& o) { o.LoadFromRegistry("admin@db"); },
         [] { return RegReadString("Software\\Korvane\\DB2List\\admin@db", "SSHPassword"); }},
        {"ini", [&](const TDBLogonOption& o) { o.SaveToIni(file, "TargetDB"); },
         [&](TDBLogonOption& o) { o.LoadFromIni(file, "TargetDB"); },
         [&] { return TMyIniFile(file).ReadString("TargetDB", "SSHPassword", ""); }},
    };
    for (const auto& store : stores) {
        for (bool savePassword : {true, false}) {
            TDB2DBLogonOption db2;
            db2.UseSSH = true;
            db2.SSH->SSHHost = "bastion.example";
            db2.SSH->SSHPort = 2222;
            db2.SSH->SSHUserName = "tunnel";
            db2.SSH->SSHPassword = "ssh-Secret";
            db2.SSH->SSHSavePassword = savePassword;
            db2.SSH->SSHKeyFile = "/home/ann/.ssh/id_ed25519";
            store.save(db2);
            // The stored SSH password is the scrambled text when saving, otherwise empty; after
            // loading it is plain or empty to match.
            EXPECT_EQ(store.stored(), savePassword ? EncryptPassword("ssh-Secret") : "") << store.name;

            TDB2DBLogonOption loaded;
            store.load(loaded);
            EXPECT_TRUE(loaded.UseSSH) << store.name;
            EXPECT_EQ(loaded.SSH->SSHHost, "bastion.example") << store.name;
            EXPECT_EQ(loaded.SSH->SSHPort, 2222) << store.name;
            EXPECT_EQ(loaded.SSH->SSHUserName, "tunnel") << store.name;
            EXPECT_EQ(loaded.SSH->SSHSavePassword, savePassword) << store.name;
            EXPECT_EQ(loaded.SSH->SSHPassword, savePassword ? "ssh-Secret" : "") << store.name;
            EXPECT_EQ(loaded.SSH->SSHKeyFile, "/home/ann/.ssh/id_ed25519") << store.name;
        }
    }
}

TEST_F(LogonOptionTest, CommandLineParametersAndTheirText) {
    TAccessDBLogonOption access;
    // A blank prefixed value (after trimming) falls back to the unprefixed name, whose value is
    // trimmed to "bob". UseUnicode comes out lowercased.
    access.LoadFromParams(Params({{"access_username", " "},
                                  {"username", " bob "},
                                  {"access_password", "p"},
                                  {"database", "/tmp/a.mdb"},
                                  {"access_unicode", "TRUE"}}));
    EXPECT_EQ(access.Username, "bob");
    EXPECT_EQ(access.Database, "/tmp/a.mdb");
    EXPECT_EQ(access.UseUnicode, "true");
    // Every parameter is written with its kind prefix, preceded by a space and quoted.
    EXPECT_EQ(access.GetParamsText(),
              " access_username=\"bob\" access_password=\"p\" access_database=\"/tmp/a.mdb\" "
              "access_unicode=\"true\"");

    TDB2DBLogonOption db2;
    db2.LoadFromParams(
        Params({{"db2_username", "u"}, {"password", "pw"}, {"server", "SAMPLE"}, {"hostname", "h"}}));
    EXPECT_EQ(db2.Protocol, "Standard");
    EXPECT_EQ(db2.Port, "");
    EXPECT_EQ(db2.UseUnicode, "False");
    EXPECT_EQ(db2.GetParamsText(),
              " db2_username=\"u\" db2_password=\"pw\" db2_server=\"SAMPLE\" db2_protocol=\"Standard\""
              " db2_hostname=\"h\" db2_port=\"\" db2_unicode=\"False\"");

    // No port: none for a local database, DB2's 50000 over TCP/IP; a bad one is named.
    struct Case {
        const char* protocol;
        const char* port;
        int handed;
        const char* error;
    } cases[] = {{"Standard", "", 0, ""},
                 {"TCPIP", " ", 50000, ""},
                 {"TCPIP", "50001", 50001, ""},
                 {"TCPIP", "x", -1, "db2_port: 'x' is not a number"},
                 {"Standard", "5e4", -1, "db2_port: '5e4' is not a number"}};
    for (const Case& c : cases) {
        db2.Protocol = c.protocol;
        db2.Port = c.port;
        TUniConnection connection;
        // The -1 sentinel shows whether AssignToConnection wrote a port; it stays -1 when it
        // throws.
        connection.Port = -1;
        std::string error;
        try {
            db2.AssignToConnection(connection);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.protocol << " " << c.port;
        EXPECT_EQ(connection.Port, c.handed) << c.protocol << " " << c.port;  // nothing handed on an error
    }
}

TEST_F(LogonOptionTest, ConnectionSetUpAndNames) {
    struct Case {
        const char* file;
        const char* driver;
    } cases[] = {
        {"/d/x.ACCDB", "dvAccdb"}, {"/d/x.accdb", "dvAccdb"}, {"/d/x.mdb", "dvAuto"}, {"/d/noext", "dvAuto"}};
    for (const Case& c : cases) {
        TAccessDBLogonOption access;
        access.Database = c.file;
        TUniConnection connection;
        access.AssignToConnection(connection);
        EXPECT_EQ(connection.SpecificOptions["DriverVersion"], c.driver) << c.file;
        EXPECT_EQ(access.GetConnectionName(connection), c.file);
        access.Username = "admin";
        access.AssignToConnection(connection);
        // Once the username is set and applied, the name becomes "user@path".
        EXPECT_EQ(access.GetConnectionName(connection), std::string("admin@") + c.file);
    }

    TDB2DBLogonOption db2;
    db2.Username = "u";
    db2.Database = "SAMPLE";
    db2.Hostname = "h";
    db2.Port = "50000";
    TUniConnection connection;
    db2.AssignToConnection(connection);
    EXPECT_EQ(connection.Server, "h");
    EXPECT_EQ(connection.Port, 50000);
    EXPECT_EQ(db2.GetConnectionName(connection), "u@SAMPLE");
    db2.Protocol = "TCPIP";
    // The protocol is read from the option when the name is built, so changing it without
    // reapplying switches to "user@host:port:database".
    EXPECT_EQ(db2.GetConnectionName(connection), "u@h:50000:SAMPLE");
    // A freshly constructed option has an empty UseUnicode, unlike the "False" that loading fills
    // in.
    EXPECT_EQ(db2.GetDescription(), "DBType: DB2, UseSSH: 0, UseUnicode: ");

    // AssignFromConnection reads the semicolon-separated key=value pairs held in Server.
    connection.Server = "Database=D;Protocol=TCPIP;Hostname=H2;Port=1";
    TDB2DBLogonOption back;
    back.AssignFromConnection(connection);
    EXPECT_EQ(back.Database, "D");
    EXPECT_EQ(back.Hostname, "H2");
    EXPECT_EQ(back.Port, "1");
}

TEST_F(LogonOptionTest, ValidationMessages) {
    TAccessDBLogonOption access;
    // Access checks for an empty path first, then for an existing file.
    EXPECT_FALSE(access.Validate());
    EXPECT_EQ(access.LastError, "Please choose Access file.");
    access.Database = Home.File("missing.mdb");
    EXPECT_FALSE(access.Validate());
    EXPECT_EQ(access.LastError, "File " + Home.File("missing.mdb") + " not exists.");
    access.Database = FixturePath("access/V2000/test.mdb");
    EXPECT_TRUE(access.Validate());

    TDB2DBLogonOption db2;
    const char* expected[] = {"Please enter Username.", "Please enter Password.",
                              "Please choose/enter Server."};
    // DB2 checks Username, Password, then Server in that order. Each pass fills the field just
    // reported, so the next message appears.
    for (const char* message : expected) {
        EXPECT_FALSE(db2.Validate());
        EXPECT_EQ(db2.LastError, message);
        if (db2.Username.empty())
            db2.Username = "u";
        else if (db2.Password.empty())
            db2.Password = "p";
    }
    db2.Database = "SAMPLE";
    EXPECT_TRUE(db2.Validate());
}

TEST_F(LogonOptionTest, CLIDriverFolderSetting) {
    // Reading the setting while it is unset gives an empty string, yet the value is present under
    // the DB2List key afterwards.
    EXPECT_EQ(GetCLIDriverFolder(), "");
    EXPECT_TRUE(RegValueExists("Software\\Korvane\\DB2List", "CLIDriverFolder"));
    SetCLIDriverFolder("/opt/ibm/clidriver");
    EXPECT_EQ(GetCLIDriverFolder(), "/opt/ibm/clidriver");
}
