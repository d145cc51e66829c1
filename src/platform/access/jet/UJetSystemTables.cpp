/*
 * Builds the definitions of the system tables that a new database starts with, each paired with
 * the flags for its catalogue entry. Idx turns a list of column names into an index definition and
 * marks every key column ascending. JetSystemTables always returns the same four tables first. For
 * every format except Jet4 it then adds a complex-column catalogue, one single-column value table
 * for each listed value type, and an attachment table. All of the added tables carry
 * ComplexTypeFlags instead of JetSystemObjectFlag.
 */
#include "platform/access/jet/UJetSystemTables.h"

namespace {

// Key columns keep the order they are given in, and each is paired with true, which means
// ascending. Primary and ignoreNulls default to off, so most calls only state whether the index is
// unique.
TJetIndexDef Idx(const std::string& name, std::vector<std::string> columns, bool unique, bool primary = false,
                 bool ignoreNulls = false) {
    TJetIndexDef i;
    i.Name = name;
    for (std::string& c : columns) i.Columns.push_back({c, true});
    i.Unique = unique;
    i.Primary = primary;
    i.IgnoreNulls = ignoreNulls;
    return i;
}

// Catalogue flags of the templates for multi-valued columns.
constexpr std::int32_t ComplexTypeFlags = static_cast<std::int32_t>(0x80030000u);

}  // namespace

// The system tables of an empty database, as the engine lays them out; ACE adds the tables
// behind multi-valued and attachment columns.
std::vector<TJetSystemTable> JetSystemTables(TJetFormat format) {
    using T = TJetType;
    // Each entry is a TJetTableDef of name, columns and indexes, followed by the flags for its
    // catalogue entry. All four use JetSystemObjectFlag.
    std::vector<TJetSystemTable> tables = {
        {{"MSysObjects",
          {JetColumn("Id", T::Long), JetColumn("ParentId", T::Long), JetColumn("Name", T::Text),
           JetColumn("Type", T::Short), JetColumn("DateCreate", T::DateTime),
           JetColumn("DateUpdate", T::DateTime), JetColumn("Owner", T::Binary), JetColumn("Flags", T::Long),
           JetColumn("Database", T::Memo), JetColumn("Connect", T::Memo), JetColumn("ForeignName", T::Text),
           JetColumn("RmtInfoShort", T::Binary), JetColumn("RmtInfoLong", T::OleObject),
           JetColumn("Lv", T::OleObject), JetColumn("LvProp", T::OleObject),
           JetColumn("LvModule", T::OleObject), JetColumn("LvExtra", T::OleObject)},
          {Idx("Id", {"Id"}, true, true), Idx("ParentIdName", {"ParentId", "Name"}, true)}},
         JetSystemObjectFlag},
        {{"MSysACEs",
          {JetColumn("ObjectId", T::Long), JetColumn("SID", T::Binary), JetColumn("ACM", T::Long),
           JetColumn("FInheritable", T::Boolean)},
          {Idx("ObjectId", {"ObjectId"}, false)}},
         JetSystemObjectFlag},
        {{"MSysQueries",
          {JetColumn("ObjectId", T::Long), JetColumn("Attribute", T::Byte), JetColumn("Order", T::Binary),
           JetColumn("Name1", T::Text), JetColumn("Name2", T::Text), JetColumn("Expression", T::Memo),
           JetColumn("Flag", T::Short), JetColumn("LvExtra", T::Long)},
          {Idx("ObjectIdAttribute", {"ObjectId", "Attribute", "Order"}, true, true)}},
         JetSystemObjectFlag},
        {{"MSysRelationships",
          {JetColumn("szRelationship", T::Text), JetColumn("grbit", T::Long), JetColumn("ccolumn", T::Long),
           JetColumn("icolumn", T::Long), JetColumn("szObject", T::Text), JetColumn("szColumn", T::Text),
           JetColumn("szReferencedObject", T::Text), JetColumn("szReferencedColumn", T::Text)},
          {Idx("szObject", {"szObject"}, false, false, true),
           Idx("szReferencedObject", {"szReferencedObject"}, false, false, true),
           Idx("szRelationship", {"szRelationship"}, false, false, true)}},
         JetSystemObjectFlag},
    };
    // Only Jet4 stops here with four tables. Every other format value, Jet3 included, goes on to
    // the complex-column tables.
    if (format == TJetFormat::Jet4) return tables;
    // Indexed on ConceptualTableID and on FlatTableID; ComplexID forms the unique primary key,
    // IdxID.
    TJetTableDef complexColumns{
        "MSysComplexColumns",
        {JetColumn("ColumnName", T::Text), JetColumn("ComplexTypeObjectID", T::Long),
         JetColumn("FlatTableID", T::Long), JetColumn("ConceptualTableID", T::Long),
         JetColumn("ComplexID", T::Long)},
        {Idx("IdxConceptualTableID", {"ConceptualTableID"}, false),
         Idx("IdxFlatTableID", {"FlatTableID"}, false), Idx("IdxID", {"ComplexID"}, true, true)}};
    // back() is ComplexID, the last column listed, so the primary-key column numbers itself.
    complexColumns.Columns.back().AutoIncrement = true;
    tables.push_back({complexColumns, JetSystemObjectFlag});
    // Each pair gives a name suffix and the Jet type of that template's single Value column; there
    // are eight pairs.
    const std::pair<const char*, T> valueTypes[] = {
        {"UnsignedByte", T::Byte}, {"Short", T::Short}, {"Long", T::Long},       {"IEEESingle", T::Single},
        {"IEEEDouble", T::Double}, {"GUID", T::Guid},   {"Decimal", T::Decimal}, {"Text", T::Text}};
    // Each becomes MSysComplexType_ followed by the suffix, for example MSysComplexType_Long, and
    // has no indexes.
    for (const auto& [name, type] : valueTypes)
        tables.push_back(
            {{std::string("MSysComplexType_") + name, {JetColumn("Value", type)}, {}}, ComplexTypeFlags});
    // The attachment template has six columns and no indexes, and takes the same flags as the
    // value templates.
    tables.push_back({{"MSysComplexType_Attachment",
                       {JetColumn("FileURL", T::Memo), JetColumn("FileName", T::Text),
                        JetColumn("FileType", T::Text), JetColumn("FileData", T::OleObject),
                        JetColumn("FileTimeStamp", T::DateTime), JetColumn("FileFlags", T::Long)},
                       {}},
                      ComplexTypeFlags});
    // For any format but Jet4 this gives 4 + 1 + 8 + 1 = 14 tables.
    return tables;
}
