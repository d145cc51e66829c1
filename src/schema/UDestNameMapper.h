#pragma once
// TDestNameMapper: the names of the objects a conversion creates in the destination, one rule for
// tables and columns alike: the source's own names (the default), or DB2-style names (upper case,
// cleaned as the create-table dialog cleans them). Names are cut to the destination's limit and
// names that would then collide are kept apart.
#include <string>
#include <vector>

#include "db/UTableInfo.h"

class TTableCreator;

enum class TNameStyle { Source, DB2 };

// "DB2" in any case gives DB2-style names; anything else the source's own.
TNameStyle NameStyleOf(const std::string& text);
const char* NameStyleText(TNameStyle style);

class TDestNameMapper {
  public:
    // DB2 takes names of up to 128 bytes.
    static constexpr size_t DB2NameBytes = 128;

    // The creator (not owned) cleans names for the DB2 style.
    TDestNameMapper(const TTableCreator& creator, TNameStyle style, size_t maxBytes = DB2NameBytes)
        : FCreator(creator), FStyle(style), FMaxBytes(maxBytes) {}

    std::string TableName(const std::string& sourceName) const;
    // The columns' names in order; a name equal (in any case) to one before it gets "_2", "_3", ...
    std::vector<std::string> ColumnNames(const std::vector<std::string>& sourceNames) const;
    // Renames the columns of a table description everywhere it names them, its foreign keys'
    // columns included (the referenced table's names follow the same rule).
    void Apply(TTableInfo& info) const;

  private:
    std::string Name(const std::string& sourceName) const;
    std::string Cut(const std::string& name, size_t bytes) const;

    const TTableCreator& FCreator;
    TNameStyle FStyle;
    size_t FMaxBytes;
};
