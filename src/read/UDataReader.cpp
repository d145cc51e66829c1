/*
 * Gives readers their shared texts: a process-wide date-time switch kept in a function-local
 * static, the row position and description lines, and the database reader's source line and
 * bad-file path, which passes the table name through FileNamePart before joining it to the
 * documents folder.
 */
#include "read/UDataReader.h"

#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/UTextUtil.h"

namespace {

bool& DateTimeAsTextSwitch() {
    static bool on = true;
    return on;
}

}  // namespace

void SetReadDateTimeAsText(bool on) {
    DateTimeAsTextSwitch() = on;
}

bool ReadDateTimeAsText() {
    return DateTimeAsTextSwitch();
}

std::string TDataReader::RowPositionText() const {
    return " Row " + std::to_string(RowIndex());
}

std::string TDataReader::Description() const {
    return "DataReader class " + ClassName() + "\r\n Desc: " + Desc();
}

std::string TDBReader::Desc() const {
    if (SourceKind != "Table") return "From Query: " + Sql;
    return "From Table: " + (SchemaName.empty() ? TableName : SchemaName + "." + TableName);
}

std::string FileNamePart(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    // A name of only dots would still name a folder, so it becomes "_"; a name like "a/b" becomes
    // "a_b".
    return name == "." || name == ".." ? "_" : name;
}

std::string TDBReader::BadFileName() const {
    std::string folder = GetDocumentsFolder() + "/Marrowgate";
    if (!ForceDirectories(folder)) throw EError("Cannot create \"" + folder + "\"");
    return folder + "/" + FileNamePart(TableName) + "_bad.csv";
}
