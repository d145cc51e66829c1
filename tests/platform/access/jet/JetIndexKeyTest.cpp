// Index keys byte for byte as Access writes them (taken from index pages of files Access made).
#include <gtest/gtest.h>

#include "platform/access/jet/UJetIndex.h"
#include "platform/access/jet/UJetValueCodec.h"

namespace {

// Shows bytes as lowercase hex pairs separated by spaces, for example "\x0a\xff" as "0a ff"; empty
// input gives "". The expected keys below are written in this form.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        if (!s.empty()) s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// One expected key: the column type, the value (a default TJetValue is NULL), the sort direction
// of the index column, and the key bytes as Hex prints them.
struct TKeyCase {
    TJetType Type;
    TJetValue Value;
    bool Ascending;
    std::string Expected;
};

TEST(JetIndexKey, MatchesTheKeysAccessWrites) {
    const std::vector<TKeyCase> cases = {
        {TJetType::Text, std::string("abcdefg"), true, "7f 4a 4c 4d 4f 51 53 55 01 00"},
        {TJetType::Text, std::string("hijklmnop"), true, "7f 57 59 5b 5c 5e 60 62 64 66 01 00"},
        {TJetType::Text, std::string("MSysObjects"), true, "7f 60 6b 76 6b 64 4c 5b 51 4d 6d 6b 01 00"},
        {TJetType::Text, std::string("_VBA_PROJECT"), true,
         "7f 2b 03 71 4c 4a 2b 03 66 69 64 5b 51 4d 6d 01 00"},
        {TJetType::Text, std::string("PROJECTwm"), true, "7f 66 69 64 5b 51 4d 6d 73 60 01 00"},
        {TJetType::Text, std::string("0"), true, "7f 36 01 00"},
        {TJetType::Text, TJetValue{}, true, "00"},
        {TJetType::Long, std::int64_t{0x0F000000}, true, "7f 8f 00 00 00"},
        {TJetType::Long, std::int64_t{1}, true, "7f 80 00 00 01"},
        {TJetType::Long, std::int64_t{-1}, true, "7f 7f ff ff ff"},
        {TJetType::Long, std::int64_t{1}, false, "80 7f ff ff fe"},
        {TJetType::Long, TJetValue{}, false, "ff"},
    };
    // Each case builds a one-column table, lays it out, encodes the value for that column, and
    // keys it through a one-column index with the case's direction.
    for (const TKeyCase& c : cases) {
        TJetTable table;
        TJetColumn column;
        column.Name = "C";
        column.Type = c.Type;
        // Text columns get a length; all other types use 0.
        column.Length = c.Type == TJetType::Text ? 510 : 0;
        table.Columns = {column};
        // LayOutColumns runs before EncodeValue so that the column has its layout when the value
        // is encoded.
        LayOutColumns(table);
        TJetRealIndex index;
        index.Columns = {{0, c.Ascending}};
        // The expected string is streamed as well, so a failure shows which case went wrong.
        EXPECT_EQ(Hex(IndexKey(table, index, {EncodeValue(table.Columns[0], c.Value)})), c.Expected)
            << c.Expected;
    }
}

// Keys order rows as the values do: numbers by value, texts alphabetically without case.
TEST(JetIndexKey, OrdersLikeTheValues) {
    // Builds a key the same way as above, but always ascending; Precision 18 is set for every
    // type, and the Decimal values need it.
    auto key = [](TJetType type, const TJetValue& v) {
        TJetTable table;
        TJetColumn column;
        column.Type = type;
        column.Length = type == TJetType::Text ? 510 : 0;
        column.Precision = 18;
        table.Columns = {column};
        LayOutColumns(table);
        TJetRealIndex index;
        index.Columns = {{0, true}};
        return IndexKey(table, index, {EncodeValue(table.Columns[0], v)});
    };
    // Each list is strictly ascending. NULL comes before every Double, -0.0 comes before 0.5, and
    // the Text list mixes case ("a" < "AB" < "abc" < "B") so that case-sensitive byte order would
    // fail.
    const std::vector<std::pair<TJetType, std::vector<TJetValue>>> ascending = {
        {TJetType::Double, {TJetValue{}, -1e300, -2.5, -0.0, 0.5, 3.0, 1e300}},
        {TJetType::DateTime,
         {std::string("1800-01-01 00:00:00"), std::string("1899-12-30 12:00:00"),
          std::string("2024-02-29 00:00:00")}},
        {TJetType::Currency,
         {std::string("-5.0001"), std::string("-5"), std::string("0"), std::string("0.0001")}},
        {TJetType::Short, {std::int64_t{-32768}, std::int64_t{-1}, std::int64_t{0}, std::int64_t{32767}}},
        {TJetType::Text,
         {std::string(""), std::string("9"), std::string("a"), std::string("AB"), std::string("abc"),
          std::string("B"), std::string("z")}},
        {TJetType::Decimal,
         {std::string("-12"), std::string("-3"), std::string("0"), std::string("7"), std::string("12")}},
    };
    // std::string comparison orders by unsigned byte values, so each key must be strictly greater,
    // byte for byte, than the key of the value before it; equal keys for different values fail
    // too.
    for (const auto& [type, values] : ascending)
        for (std::size_t k = 1; k < values.size(); ++k)
            EXPECT_LT(key(type, values[k - 1]), key(type, values[k]))
                << static_cast<int>(type) << " at " << k;
}

}  // namespace
