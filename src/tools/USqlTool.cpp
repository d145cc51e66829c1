#include "tools/USqlTool.h"

#include <iostream>
#include <sstream>

#include "platform/dal/UUniMetaData.h"
#include "platform/dal/UUniQuery.h"
#include "platform/dal/UUniScript.h"
#include "platform/os/UTextUtil.h"
#include "platform/os/UWindowsTextFile.h"

const char* SqlToolUsage =
    "usage: marrowgate-sql --provider NAME --database DB [--hostname HOST] [--port N] [--user USER]\n"
    "                      [--option NAME=VALUE]... [--types] SQL\n"
    "       marrowgate-sql --provider NAME --database DB ... --metadata KIND [--table TABLE]\n"
    "       marrowgate-sql --provider NAME --database DB ... --file PATH|-\n"
    "--file runs the \";\"-separated statements of PATH (or of standard input) in one transaction,\n"
    "writes the rows of each SELECT and stops at the first failing statement.\n"
    "A new Access file: --option CreateIfMissing=True; it gets a database password only from\n"
    "MARROWGATE_NEW_PASSWORD. A new embedded DB2 database: --option CreateDatabase=True.\n"
    "Nothing else creates a database.\n"
    "The password comes from MARROWGATE_PASSWORD (or DB2EMBED_PASSWORD) or, with --user, from a prompt.\n"
    "Metadata kinds: Tables, Columns, Indexes, IndexColumns, SpecialColumns; on Access also ForeignKeys\n"
    "and LinkedTables. --types adds a line of the columns' types as the database names them.\n"
    "Options take their value as the next argument or after \"=\" (--provider=DB2).\n"
    "Exit status: 0 done, 1 the database refused or failed, 2 a usage error.\n";

namespace {

// The text forms of the readers: dates "yyyy-mm-dd hh:nn:ss", bytes as upper-case hexadecimal,
// numbers with ".", NULL as nothing.
std::string ValueText(const TUniField& field) {
    const TDalValue& v = field.Value();
    if (v.Kind == TDalValueKind::Bytes) return BytesToHex(v.Data);
    return DalValueText(v, field.DataType(), '.');
}

void WriteLine(std::ostream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << CsvField(fields[i]);
    out << '\n';
}

void WriteDataSet(TUniDataSet& data, bool types, std::ostream& out) {
    WriteLine(out, data.FieldNames());
    if (types) {
        std::vector<std::string> names;
        for (int i = 0; i < data.FieldCount(); ++i) names.push_back(data.Fields(i).TypeName());
        WriteLine(out, names);
    }
    std::vector<std::string> values(static_cast<size_t>(data.FieldCount()));
    for (; !data.Eof(); data.Next()) {
        for (int i = 0; i < data.FieldCount(); ++i)
            values[static_cast<size_t>(i)] = ValueText(data.Fields(i));
        WriteLine(out, values);
    }
}

std::string ReadScript(const std::string& fileName) {
    if (fileName != "-") return ReadWindowsTextFile(fileName);
    std::ostringstream text;
    text << std::cin.rdbuf();
    return WindowsTextToUtf8(text.str());
}

// The statement as an error names it: short enough for one line.
std::string StatementExcerpt(const std::string& statement) {
    std::string line = ReplaceAll(ReplaceAll(statement, "\r", " "), "\n", " ");
    return line.size() <= 200 ? line : line.substr(0, 200) + "...";
}

}  // namespace

void RunSqlScript(TUniConnection& connection, const std::string& script, bool types, std::ostream& out) {
    TUniScript runner(&connection);
    TUniQuery results(&connection);
    runner.SQL = script;
    runner.DataSet = &results;
    int64_t ran = 0;
    std::string failed;
    runner.AfterExecute = [&](const std::string&, int64_t) {
        ++ran;
        if (results.Active()) WriteDataSet(results, types, out);
    };
    runner.OnError = [&](const EError&, const std::string& statement, TErrorAction&) { failed = statement; };
    connection.StartTransaction();
    try {
        runner.Execute();
    } catch (const EError& e) {
        connection.Rollback();
        throw EError("Statement " + std::to_string(ran + 1) + " failed (" + StatementExcerpt(failed) +
                     "): " + e.what());
    }
    connection.Commit();
    out << "Statements run: " << ran << '\n';
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    quoted += ReplaceAll(text, "\"", "\"\"");
    quoted += '"';
    return quoted;
}

// "--name=value" as the two arguments "--name" "value".
std::vector<std::string> SplitOptionValues(const std::vector<std::string>& given) {
    std::vector<std::string> args;
    for (const std::string& a : given) {
        size_t eq = a.find('=');
        if (StartsWith(a, "--") && eq != std::string::npos) {
            args.push_back(a.substr(0, eq));
            args.push_back(a.substr(eq + 1));
        } else {
            args.push_back(a);
        }
    }
    return args;
}

TSqlToolOptions ParseSqlToolArgs(const std::vector<std::string>& given) {
    const std::vector<std::string> args = SplitOptionValues(given);
    TSqlToolOptions o;
    auto value = [&](size_t& i) -> const std::string& {
        if (i + 1 >= args.size()) throw ESqlToolUsage("Missing value after " + args[i]);
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--provider")
            o.Provider = value(i);
        else if (a == "--database")
            o.Database = value(i);
        else if (a == "--server" || a == "--hostname")
            o.Server = value(i);
        else if (a == "--port")
            o.Port = StrToIntDef(value(i), -1);
        else if (a == "--user")
            o.User = value(i);
        else if (a == "--types")
            o.Types = true;
        else if (a == "--file")
            o.ScriptFile = value(i);
        else if (a == "--help" || a == "-h")
            o.Help = true;
        else if (a == "--metadata")
            o.MetaDataKind = value(i);
        else if (a == "--table")
            o.Table = value(i);
        else if (a == "--option") {
            const std::string& pair = value(i);
            size_t eq = pair.find('=');
            if (eq == std::string::npos) throw ESqlToolUsage("--option needs NAME=VALUE");
            if (SameText(Trim(pair.substr(0, eq)), "NewPassword"))
                throw ESqlToolUsage(
                    "The new file's password is not taken from the command line; set "
                    "MARROWGATE_NEW_PASSWORD");
            o.SpecificOptions[pair.substr(0, eq)] = pair.substr(eq + 1);
        } else if (a == "--password") {
            throw ESqlToolUsage("The password is not taken from the command line; set MARROWGATE_PASSWORD");
        } else if (StartsWith(a, "--")) {
            throw ESqlToolUsage("Unknown option " + a);
        } else if (o.Sql.empty()) {
            o.Sql = a;
        } else {
            throw ESqlToolUsage("Give the statement as one argument");
        }
    }
    if (o.Help) return o;
    if (o.Provider.empty()) throw ESqlToolUsage("Missing --provider");
    if (o.Port < 0) throw ESqlToolUsage("--port needs a number");
    int actions = !o.Sql.empty() + !o.MetaDataKind.empty() + !o.ScriptFile.empty();
    if (actions != 1) throw ESqlToolUsage("Give one of a statement, --file PATH or --metadata KIND");
    return o;
}

void RunSqlTool(const TSqlToolOptions& o, std::ostream& out) {
    TUniConnection connection;
    connection.ProviderName = o.Provider;
    connection.Database = o.Database;
    connection.Server = o.Server;
    connection.Port = o.Port;
    connection.Username = o.User;
    connection.Password = o.Password;
    connection.SpecificOptions = o.SpecificOptions;
    connection.Connect();
    if (!o.ScriptFile.empty()) {
        RunSqlScript(connection, ReadScript(o.ScriptFile), o.Types, out);
        return;
    }
    if (!o.MetaDataKind.empty()) {
        TUniMetaData meta(&connection);
        meta.MetaDataKind = o.MetaDataKind;
        if (!o.Table.empty()) meta.Restrictions["TABLE_NAME"] = o.Table;
        meta.Open();
        WriteDataSet(meta, o.Types, out);
        return;
    }
    TUniQuery query(&connection);
    query.SetSQL(o.Sql);
    query.Execute();
    if (query.Active())
        WriteDataSet(query, o.Types, out);
    else
        out << "Rows affected: " << query.RowsAffected() << '\n';
}
