/*
 * Builds and parses the property blob of a catalogue entry. EncodeColumnProperties writes the
 * signature, a names chunk holding the two property names it uses, an empty value chunk for the
 * table and one value chunk per column. DecodeProperties walks any blob chunk by chunk: names
 * chunks append to a name list, and each property entry in a value chunk finds its name by index
 * into that list. An entry can only be named by names read before its chunk, so the names chunk
 * must come first. DecodeDefaultValues keeps just the DefaultValue of each object.
 */
#include "platform/access/jet/UJetProperties.h"

#include <cstring>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetText.h"

namespace {

constexpr char Signature[4] = {'M', 'R', '2', '\0'};
constexpr char Jet3Signature[4] = {'K', 'K', 'D', '\0'};  // names in the file's code page
constexpr std::uint16_t NamesChunk = 0x0080, ObjectChunk = 0x0000, ColumnChunk = 0x0001;
constexpr std::uint8_t TextProperty = 0x0C, BooleanProperty = 0x01, EngineProperty = 0x01;
// Their indexes come from the order EncodeColumnProperties writes them, and ValueBlock uses 0 and
// 1 directly, so the two must stay in step.
const std::string DefaultValueName = "DefaultValue", RequiredName = "Required";  // names 0 and 1

// A 16-bit byte count, then the UCS-2 bytes: "Required" gives 16 followed by 16 bytes.
void AppendName(TJetBytes& b, const std::string& name) {
    TJetBytes u = Utf8ToUcs2(name);
    Append16(b, static_cast<std::uint32_t>(u.size()));
    AppendBytes(b, u);
}

// A chunk: its length (itself included), its type, then the data.
void AppendChunk(TJetBytes& out, std::uint16_t type, const TJetBytes& data) {
    // The 6 counts the 4-byte length and 2-byte type; the names chunk written below carries
    // 2+24+2+16 = 44 data bytes, so its length is 50.
    Append32(out, static_cast<std::uint32_t>(data.size() + 6));
    Append16(out, type);
    AppendBytes(out, data);
}

void AppendProperty(TJetBytes& b, std::uint8_t type, std::uint16_t name, const TJetBytes& value) {
    // The entry length includes its 8-byte head (length, engine byte, type, name index, value
    // length); a Required entry with its 1-byte value gives 9.
    Append16(b, static_cast<std::uint32_t>(value.size() + 8));
    b.push_back(EngineProperty);
    b.push_back(type);
    Append16(b, name);
    Append16(b, static_cast<std::uint32_t>(value.size()));
    AppendBytes(b, value);
}

// A value chunk names the object it describes, then lists its properties.
TJetBytes ValueBlock(const std::string& object, const TJetColumnProperties& properties) {
    TJetBytes name;
    AppendName(name, object);
    // The leading 32-bit field counts itself and the name, which lets the decoder skip to the
    // properties with one step; for the table's empty name it is 4+2 = 6.
    TJetBytes b(4, 0);
    Put32(b.data(), static_cast<std::uint32_t>(name.size() + 4));
    AppendBytes(b, name);
    if (!properties.DefaultValue.empty())
        AppendProperty(b, TextProperty, 0, Utf8ToUcs2(properties.DefaultValue));
    if (properties.Required) AppendProperty(b, BooleanProperty, 1, TJetBytes{0x01});
    return b;
}

}  // namespace

TJetBytes EncodeColumnProperties(const std::map<std::string, TJetColumnProperties>& columns) {
    // With no columns nothing is written, not even the table chunk.
    if (columns.empty()) return {};
    TJetBytes out(Signature, Signature + 4);
    TJetBytes names;
    AppendName(names, DefaultValueName);
    AppendName(names, RequiredName);
    AppendChunk(out, NamesChunk, names);
    // The table itself: an empty name and no properties.
    AppendChunk(out, ObjectChunk, ValueBlock("", {}));
    for (const auto& [column, properties] : columns)
        AppendChunk(out, ColumnChunk, ValueBlock(column, properties));
    return out;
}

TJetPropertyMap DecodeProperties(const TJetBytes& blob, TJetCodePage* codePage) {
    TJetPropertyMap objects;
    // The expected signature depends on whether a code page is given; a short blob or a mismatch
    // yields an empty map rather than an error.
    if (blob.size() < 4 || std::memcmp(blob.data(), codePage ? Jet3Signature : Signature, 4) != 0)
        return objects;
    auto text = [codePage](const std::uint8_t* data, std::size_t size) {
        return codePage ? codePage->ToUtf8(data, size) : Ucs2ToUtf8(data, size);
    };
    std::vector<std::string> names;
    for (std::size_t at = 4; at + 6 <= blob.size();) {
        std::uint32_t length = Get32(&blob[at]);
        std::uint16_t type = Get16(&blob[at + 4]);
        // A length under 6 or beyond the blob ends the walk, keeping whatever was decoded so far.
        if (length < 6 || length > blob.size() - at) break;
        std::size_t end = at + length, p = at + 6;
        if (type == NamesChunk) {
            while (p + 2 <= end) {
                std::uint16_t n = Get16(&blob[p]);
                // Name lengths are byte counts, in the code page for a Jet3 blob; a name
                // overrunning its chunk ends the list.
                if (p + 2 + n > end) break;
                names.push_back(text(&blob[p + 2], n));
                p += 2 + n;
            }
        } else if ((type == ObjectChunk || type == ColumnChunk) && p + 6 <= end) {
            std::uint32_t header = Get32(&blob[p]);
            std::uint16_t n = Get16(&blob[p + 4]);
            // A name that does not fit leaves the object "", so its properties join the table's.
            std::string object = p + 6 + n <= end ? text(&blob[p + 6], n) : "";
            std::map<std::string, TJetBytes>& properties = objects[object];
            // header is counted from p, so this lands just past the name.
            for (p += header; p + 8 <= end;) {
                std::uint16_t entry = Get16(&blob[p]);
                std::uint16_t nameIndex = Get16(&blob[p + 4]), valueLength = Get16(&blob[p + 6]);
                // A malformed entry ends this chunk only; an unknown name index or an oversized
                // value skips just that entry.
                if (entry < 8 || p + entry > end) break;
                if (nameIndex < names.size() && 8u + valueLength <= entry)
                    properties[names[nameIndex]] = TJetBytes(&blob[p + 8], &blob[p + 8] + valueLength);
                p += entry;
            }
        }
        // Continues from the chunk's declared end even when its contents stopped early.
        at = end;
    }
    return objects;
}

std::map<std::string, std::string> DecodeDefaultValues(const TJetBytes& blob) {
    std::map<std::string, std::string> defaults;
    // No code page is passed, so only a blob with the non-Jet3 signature gives defaults; a Jet3
    // blob gives none.
    for (const auto& [object, properties] : DecodeProperties(blob)) {
        auto it = properties.find(DefaultValueName);
        if (it != properties.end()) defaults[object] = JetTextToUtf8(it->second.data(), it->second.size());
    }
    return defaults;
}
