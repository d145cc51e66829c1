#pragma once
// The column types, table descriptions and values the Jet file reader and writer work with.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// Jet3: Access 97 (2 KB pages, code page text); Jet4: Access 2000-2003; Ace12: Access 2007 and later.
enum class TJetFormat { Jet3, Jet4, Ace12 };

// Access column types as Jet DDL names them.
enum class TJetType {
    Boolean,    // YESNO
    Byte,       // BYTE
    Short,      // SHORT
    Long,       // LONG, INTEGER, COUNTER
    Currency,   // CURRENCY
    Single,     // SINGLE
    Double,     // DOUBLE
    DateTime,   // DATETIME
    Binary,     // BINARY(n)
    Text,       // TEXT(n)
    OleObject,  // OLEOBJECT, LONGBINARY
    Memo,       // MEMO, LONGTEXT
    Guid,       // GUID
    Decimal,    // DECIMAL(p,s)
    // Kinds only read: Large Number, Date/Time Extended, the key of an attachment or multi-valued
    // column's rows in its hidden table, and kinds this layer does not know (read as their bytes).
    BigInt,
    DateTimeExtended,
    Complex,
    Unknown
};

using TJetBytes = std::vector<std::uint8_t>;

// A value as the writer takes and gives it: NULL, a truth value, an integer, a floating number,
// a UTF-8 text or bytes. Currency, Decimal, GUID and DateTime values also accept their text
// forms ("12.3400", "{...}", "yyyy-mm-dd hh:nn:ss"); reads give Currency and Decimal back as
// exact decimal text, GUID as "{...}" text and DateTime as the Access day number (double).
using TJetValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, TJetBytes>;
using TJetRow = std::vector<TJetValue>;

struct TJetColumnDef {
    std::string Name;
    TJetType Type = TJetType::Text;
    int Size = 255;      // characters of TEXT, bytes of BINARY
    int Precision = 18;  // DECIMAL
    int Scale = 0;       // DECIMAL
    bool NotNull = false;
    bool AutoIncrement = false;  // COUNTER: a Long filled with the next number when NULL
    std::string DefaultValue;    // the DEFAULT expression as text; empty: none
    // Read only: Access computes the values from an expression and stores them in Type, the
    // type of the result.
    bool Calculated = false;
};

struct TJetIndexColumn {
    std::string Name;
    bool Ascending = true;
};

struct TJetIndexDef {
    std::string Name;
    std::vector<TJetIndexColumn> Columns;
    bool Unique = false;
    bool Primary = false;      // implies unique and required
    bool IgnoreNulls = false;  // rows with a NULL key stay out of the index
    bool Required = false;     // no key column may be NULL
    // Read only: Access's record of a relationship's foreign key, not an index of its own.
    bool ForeignKey = false;
};

struct TJetTableDef {
    std::string Name;
    std::vector<TJetColumnDef> Columns;
    std::vector<TJetIndexDef> Indexes;
};

bool IsNull(const TJetValue& v);

// A value as the reader gives it. Data holds a text (UTF-8), a decimal's exact text or bytes;
// a date keeps its Access day number in Dbl as well.
enum class TJetValueKind { Null, Boolean, Integer, Double, Decimal, Text, DateTime, Bytes };

struct TJetDateTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int Nanosecond = 0;
};

struct TJetField {
    TJetValueKind Kind = TJetValueKind::Null;
    std::int64_t Int = 0;
    double Dbl = 0;
    std::string Data;
    TJetDateTime Date;
};

inline TJetColumnDef JetColumn(const std::string& name, TJetType type, int size = 255) {
    TJetColumnDef c;
    c.Name = name;
    c.Type = type;
    c.Size = size;
    return c;
}
