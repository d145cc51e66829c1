/*
 * Converts between Access day numbers and the data access layer's date-time by way of the Jet
 * codec's date struct, and extracts the file bytes from an attachment's stored data. The
 * attachment reader checks an 8-byte prefix of two little-endian 32-bit words, a pack flag and the
 * unpacked length. When the flag is 1 it inflates the rest with zlib. It then skips the header,
 * whose length is the first word of the unpacked data.
 */
#include "platform/access/UAccessValue.h"

#include <cstdint>

#include <zlib.h>

#include "platform/access/jet/UJetValueCodec.h"
#include "platform/os/UErrors.h"

bool AccessDateToDateTime(double days, TDalDateTime& out) {
    TJetDateTime d;
    if (!JetDaysToDateTime(days, d)) return false;
    out = {d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.Nanosecond};
    return true;
}

double DateTimeToAccessDate(const TDalDateTime& v) {
    // Nanoseconds are passed as 0, so the day number carries whole seconds only.
    return JetDateTimeToDays(TJetDateTime{v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second, 0});
}

namespace {

uint32_t AttachmentWord(const std::string& data, size_t at) {
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(data[at + k])); };
    // Little-endian: the bytes 01 00 00 00 read as 1. Callers check beforehand that four bytes
    // exist at at.
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// Attachments are small enough to unpack whole; the unpacked length is stored ahead.
constexpr uint32_t MaxAttachmentBytes = 0x7FFFFFFF;

}  // namespace

std::string AttachmentFileContents(const std::string& stored) {
    const EUniError damaged("The stored data of an attachment is damaged");
    if (stored.size() < 8) throw damaged;
    uint32_t packed = AttachmentWord(stored, 0), length = AttachmentWord(stored, 4);
    // Only the flags 0 and 1 are accepted, and a length above the largest signed 32-bit value is
    // refused before the buffer is sized.
    if (packed > 1 || length > MaxAttachmentBytes) throw damaged;
    std::string data;
    if (packed) {
        data.resize(length);
        uLongf out = length;
        // The inflated size must equal the stored length exactly; a shorter or failed inflate is
        // reported as damage.
        if (uncompress(reinterpret_cast<Bytef*>(data.data()), &out,
                       reinterpret_cast<const Bytef*>(stored.data() + 8), stored.size() - 8) != Z_OK ||
            out != length)
            throw damaged;
    } else {
        data = stored.substr(8);
    }
    if (data.size() < 12) throw damaged;
    uint32_t header = AttachmentWord(data, 0);
    // The header length must cover at least its own 12 fixed bytes and stay within the data; a
    // header equal to the data size gives an empty file.
    if (header < 12 || header > data.size()) throw damaged;
    return data.substr(header);
}
