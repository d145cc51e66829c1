#include "parse/UDateFormatDetector.h"

#include <iterator>
#include <map>

#include "parse/UQuotedText.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// The group patterns; each is written once and shared by the token table and the shapes.
const char* const kYear4 = R"((\d{4}))";
const char* const kYear2 = R"((\d{2}))";
const char* const kMonth = R"((1[0-2]|0?[0-9]))";
const char* const kMonth2 = R"((1[0-2]|0[0-9]))";
const char* const kMonthWord = R"(([^\d\s\-\\]*))";
const char* const kDay = R"(([1|2][0-9]|3[0-1]|0?[0-9]))";
const char* const kDay2 = R"(([1|2][0-9]|3[0-1]|0[0-9]))";
const char* const kHour = R"((2[0-4]|1[0-9]|0?[0-9]))";
const char* const kMinute = R"(([0-5]?[0-9]))";
const char* const kSecond = R"((0?[0-9]|[1-5][0-9]))";
const char* const kF3 = R"((\d{3}))";
const char* const kF6 = R"((\d{6}))";
const char* const kF7 = R"((\d{7}))";
const char* const kF9 = R"((\d{9}))";

// Shape placeholders: the group patterns above plus the pieces only the shapes use.
const std::map<std::string, std::string>& ShapePieces() {
    static const std::map<std::string, std::string> pieces = {
        {"YEAR4", kYear4},
        {"YEAR2", kYear2},
        {"MONTH", kMonth},
        {"MONTH2", kMonth2},
        {"MONTHWORD", kMonthWord},
        {"DAY", kDay},
        {"DAY2", kDay2},
        {"HOUR", kHour},
        {"MINUTE", kMinute},
        {"SECOND", kSecond},
        {"F1", R"((\d))"},
        {"F3", kF3},
        {"F6", kF6},
        {"F7", kF7},
        {"F9", kF9},
        {"WORD", R"(([^\d\s]*))"},
        {"DY", R"(\w{3})"},
        {"TZ", std::string(R"([+|-]?)") + kHour + ":?" + kMinute + "?"},
        {"SERIAL", R"((\d{1,5}))"},
        {"DIGITS", R"((\d*))"},
        {"BLANKS", R"(\s+)"},
    };
    return pieces;
}

// The detection table in match order; "{NAME}" stands for a shape piece.
struct TShape {
    const char* FormatName;
    const char* Shape;
};

const TShape kShapes[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR", R"(^{DAY}/{MONTHWORD}/{YEAR4}:{HOUR}:{MINUTE}:{SECOND}{BLANKS}{TZ}$)"},
    {"mon dd yyyy hh:miAM", R"(^{MONTHWORD}{BLANKS}{DAY}{BLANKS}{YEAR4}{BLANKS}{HOUR}:{MINUTE}{WORD}$)"},
    {"mm/dd/yyyy", R"(^{MONTH}/{DAY}/{YEAR4}$)"},
    {"yyyy.mm.dd", R"(^{YEAR4}\.{MONTH}\.{DAY}$)"},
    {"dd/mm/yyyy", R"(^{DAY}/{MONTH}/{YEAR4}$)"},
    {"dd.mm.yyyy", R"(^{DAY}\.{MONTH}\.{YEAR4}$)"},
    {"dd-mm-yyyy", R"(^{DAY}-{MONTH}-{YEAR4}$)"},
    {"dd mon yyyy", R"(^{DAY}{BLANKS}{MONTHWORD}{BLANKS}{YEAR4}$)"},
    {"mon dd, yyyy", R"(^{MONTHWORD}{BLANKS}{DAY},{BLANKS}{YEAR4}$)"},
    {"hh24:mi:ss", R"(^{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mon dd yyyy hh:mi:ss:fffAM",
     R"(^{MONTHWORD}{BLANKS}{DAY}{BLANKS}{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}:{F3}{WORD}$)"},
    {"mm-dd-yyyy", R"(^{MONTH}-{DAY}-{YEAR4}$)"},
    {"yyyy/mm/dd", R"(^{YEAR4}/{MONTH}/{DAY}$)"},
    {"yyyymmdd", R"(^{YEAR4}{MONTH2}{DAY2}$)"},
    {"yyyymmddhh24miss", R"(^{YEAR4}{MONTH2}{DAY2}{HOUR}{MINUTE}{SECOND}$)"},
    {"dd mon yyyy hh24:mi:ss:fff",
     R"(^{DAY}{BLANKS}{MONTHWORD}{BLANKS}{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}:{F3}$)"},
    {"hh24:mi:ss:fff", R"(^{HOUR}:{MINUTE}:{SECOND}:{F3}$)"},
    {"hh24:mi:ss AM", R"(^{HOUR}:{MINUTE}:{SECOND}{BLANKS}{WORD}$)"},
    {"yyyy-mm-dd hh24:mi:ss", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd hh24:mi", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}$)"},
    {"yyyymmdd hh24:mi:ss", R"(^{YEAR4}{MONTH2}{DAY2}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd hh24:mi:ss.f", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F1}$)"},
    {"yyyy-mm-dd hh24:mi:ss.ff", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{YEAR2}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fff", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F3}$)"},
    {"yyyy-mm-ddThh24:mi:ss.fff", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F3}$)"},
    {"yyyy.mm.dd hh24:mi:ss.fff", R"(^{YEAR4}.{MONTH}.{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F3}$)"},
    {"yyyy mm dd hh24:mi:ss", R"(^{YEAR4}{BLANKS}{MONTH}{BLANKS}{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mm/dd/yy", R"(^{MONTH}/{DAY}/{YEAR2}$)"},
    {"yy.mm.dd", R"(^{YEAR2}\.{MONTH}\.{DAY}$)"},
    {"dd/mm/yy", R"(^{DAY}/{MONTH}/{YEAR2}$)"},
    {"dd.mm.yy", R"(^{DAY}\.{MONTH}\.{YEAR2}$)"},
    {"dd-mm-yy", R"(^{DAY}-{MONTH}-{YEAR2}$)"},
    {"dd mon yy", R"(^{DAY}{BLANKS}{MONTHWORD}{BLANKS}{YEAR2}$)"},
    {"mon dd, yy", R"(^{MONTHWORD}{BLANKS}{DAY},{BLANKS}{YEAR2}$)"},
    {"mm-dd-yy", R"(^{MONTH}-{DAY}-{YEAR2}$)"},
    {"yy/mm/dd", R"(^{YEAR2}/{MONTH}/{DAY}$)"},
    {"yymmdd", R"(^{YEAR2}{MONTH2}{DAY2}$)"},
    {"yyyymm", R"(^{YEAR4}{MONTH2}$)"},
    {"yyyy-mm", R"(^{YEAR4}-{MONTH2}$)"},
    {"mm/dd/yy hh:mi:ss AM", R"(^{MONTH}/{DAY}/{YEAR2}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{BLANKS}{WORD}$)"},
    {"yyyy-mm-dd", R"(^{YEAR4}-{MONTH}-{DAY}$)"},
    {"dd/mm/yyyy hh24:mi:ss", R"(^{DAY}/{MONTH}/{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mm.dd.yyyy hh24.mi.ss", R"(^{MONTH}\.{DAY}\.{YEAR4}{BLANKS}{HOUR}\.{MINUTE}\.{SECOND}$)"},
    {"yyyy/mm/dd hh24:mi", R"(^{YEAR4}/{MONTH}/{DAY}{BLANKS}{HOUR}:{MINUTE}$)"},
    {"dd/mm/yyyy hh24:mi", R"(^{DAY}/{MONTH}/{YEAR4}{BLANKS}{HOUR}:{MINUTE}$)"},
    {"dd-mon-yy", R"(^{DAY}-{MONTHWORD}-{YEAR2}$)"},
    {"yyyy/mm/dd AM hh:mi:ss", R"(^{YEAR4}/{MONTH}/{DAY}{BLANKS}{WORD}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd AM hh:mi:ss", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{WORD}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", R"(^{YEAR4}-{MONTH}-{DAY}-{HOUR}\.{MINUTE}\.{SECOND}\.{F6}$)"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F6}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F7}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F9}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F7}{BLANKS}{TZ}$)"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
     R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}\.{F6}{TZ}$)"},
    {"dy, dd mon yyyy", R"(^{DY},{BLANKS}{DAY}{BLANKS}{MONTHWORD}{BLANKS}{YEAR4}$)"},
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     R"(^{DY},{BLANKS}{DAY}{BLANKS}{MONTHWORD}{BLANKS}{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{BLANKS}{TZ}$)"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     R"(^{DY}{BLANKS}{MONTHWORD}{BLANKS}{DAY}{BLANKS}{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{BLANKS}(GMT){TZ}$)"},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     R"(^{DY}{BLANKS}{MONTHWORD}{BLANKS}{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{BLANKS}{TZ}{BLANKS}{YEAR4}$)"},
    {"ISODate", R"(^ISODATE)"},
    {"yyyy-mm-dd hh24:mi:ssTZR", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{TZ}$)"},
    {"yyyy-mm-dd hh24:mi:ssZ", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}Z$)"},
    {"yyyy-mm-ddThh24:mi:ssZ", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}Z$)"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F3}Z$)"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F6}Z$)"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F6}$)"},
    {"yyyy-mm-ddThh24:mi:ss", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-ddThh24:mi:ssTZR", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}{TZ}$)"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", R"(^{YEAR4}-{MONTH}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F3}{TZ}$)"},
    {"dd.mm.yyyy.", R"(^{DAY}\.{MONTH}\.{YEAR4}\.$)"},
    {"dd.mm.yyyy. hh24:mi:ss", R"(^{DAY}\.{MONTH}\.{YEAR4}\.{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"dd.mm.yyyy hh24:mi:ss", R"(^{DAY}\.{MONTH}\.{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy/mm/dd hh24:mi:ss", R"(^{YEAR4}/{MONTH}/{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mm/dd/yy hh24:mi:ss", R"(^{MONTH}/{DAY}/{YEAR2}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    // Named day-first, but its values come year first.
    {"dd-mm-yy hh24:mi", R"(^{YEAR2}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}$)"},
    {"mm/dd/yyyy hh:mi:ss AM", R"(^{MONTH}/{DAY}/{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{BLANKS}{WORD}$)"},
    {"dd/mm/yyyy hh:mi:ss AM", R"(^{DAY}/{MONTH}/{YEAR4}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{BLANKS}{WORD}$)"},
    {"mm/dd/yy hh:mi AM", R"(^{MONTH}/{DAY}/{YEAR2}{BLANKS}{HOUR}:{MINUTE}{BLANKS}{WORD}$)"},
    {"dd/mm/yyyy hh24.mi", R"(^{DAY}/{MONTH}/{YEAR4}{BLANKS}{HOUR}\.{MINUTE}$)"},
    {"yyyy_mm_dd_hh24:mi:ss", R"(^{YEAR4}_{MONTH}_{DAY}_{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy_mm_dd hh24:mi:ss", R"(^{YEAR4}_{MONTH}_{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy_mm_dd hh24_mi_ss", R"(^{YEAR4}_{MONTH}_{DAY}{BLANKS}{HOUR}_{MINUTE}_{SECOND}$)"},
    {"yyyy:mm:dd", R"(^{YEAR4}:{MONTH}:{DAY}$)"},
    {"yyyy:mm:dd hh24:mi:ss", R"(^{YEAR4}:{MONTH}:{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy:mm:dd hh24:mi:ssTZR", R"(^{YEAR4}:{MONTH}:{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{TZ}$)"},
    {"yyyy-mm-dd hh24:mi:ss UTC", R"(^{YEAR4}-{MONTH}-{DAY}{BLANKS}{HOUR}:{MINUTE}:{SECOND}{BLANKS}(UTC)$)"},
    {"Excel Time", R"(^0\.{DIGITS}$)"},
    {"Excel Date", R"(^{SERIAL}$)"},
    {"Excel DateTime", R"(^{SERIAL}\.{DIGITS}$)"},
};

// Replaces every "{NAME}" of a shape by its piece; everything else is literal pattern text.
std::string ExpandShape(const std::string& shape) {
    std::string pattern;
    size_t pos = 0;
    for (size_t open = shape.find('{'); open != std::string::npos; open = shape.find('{', pos)) {
        size_t close = shape.find('}', open);
        auto piece = ShapePieces().find(shape.substr(open + 1, close - open - 1));
        if (close == std::string::npos || piece == ShapePieces().end())
            throw EError("Unknown piece in date shape " + shape);
        pattern.append(shape, pos, open - pos).append(piece->second);
        pos = close + 1;
    }
    return pattern.append(shape, pos);
}

}  // namespace

const std::vector<TRegexPiece>& DateRegexPieces() {
    static const std::vector<TRegexPiece> pieces = {
        {kYear4, "YEAR_4_REG"},
        {kYear2, "YEAR_2_REG"},
        {kMonth, "MONTH_D_REG"},
        {kMonth2, "MONTH_D_2_REG"},
        {kMonthWord, "MONTH_W_REG"},
        {kDay, "DAY_REG"},
        {kDay2, "DAY_2_REG"},
        {kHour, "HOUR_REG"},
        {kMinute, "MINUTE_REG"},
        {kSecond, "SECOND_REG"},
        {kF3, "F3_REG"},
        {kF6, "F6_REG"},
        {kF7, "F7_REG"},
        {kF9, "F9_REG"},
    };
    return pieces;
}

TDateFormatDetector::TDateFormatDetector() {
    FRows.reserve(std::size(kShapes));
    for (const TShape& shape : kShapes)
        FRows.push_back({shape.FormatName, std::make_unique<TPcreRegex>(ExpandShape(shape.Shape))});
}

std::string TDateFormatDetector::Detect(const std::string& value) const {
    std::string text = DequoteText(DequoteText(UpperCase(Trim(value)), '"'), '\'');
    for (const TRow& row : FRows)
        if (row.Regex->Matches(text)) return row.FormatName;
    return "Cannot Detect";
}
