#pragma once
// The triggers that stop a change breaking a foreign key with DB2's error and the key's name: a child row
// without a parent, a parent row deleted or its key changed while rows depend on it. SQLite's own enforcement
// stays underneath: it carries out CASCADE and SET NULL and, for a table that refers to itself, the check of
// NO ACTION at the statement's end.
#include <string>
#include <vector>

struct TForeignKeyDef {
    std::string Schema, Table, Name;
    std::string ParentSchema, ParentTable;
    std::vector<std::string> Columns, ParentColumns;
    char DeleteRule = 'A', UpdateRule = 'A';  // as SYSCAT.REFERENCES shows them
};

// The CREATE TRIGGER statements of the key.
std::vector<std::string> ForeignKeyTriggers(const TForeignKeyDef& fk);
// The DROP TRIGGER statements of the key; a key made before these triggers existed has none to drop.
std::vector<std::string> DropForeignKeyTriggers(const std::string& schema, const std::string& table,
                                                const std::string& name);
