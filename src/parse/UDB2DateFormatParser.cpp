#include "parse/UDB2DateFormatParser.h"

#include "platform/os/UTextUtil.h"

namespace {

// "ss.fff" -> "ss.FF3": each run of lower-case "f" becomes "FF" and its length.
std::string FractionRunsToFF(const std::string& format) {
    std::string result;
    for (size_t pos = 0; pos < format.size();) {
        if (format[pos] != 'f') {
            result += format[pos++];
            continue;
        }
        size_t end = format.find_first_not_of('f', pos);
        if (end == std::string::npos) end = format.size();
        result += "FF" + std::to_string(end - pos);
        pos = end;
    }
    return result;
}

}  // namespace

std::string TDB2DateFormatParser::ToDisplayFormat(const std::string& format) const {
    return UpperCase(FractionRunsToFF(format));
}

std::string TDB2DateFormatParser::ToDatabaseFormat(const std::string& format) const {
    std::string result = ToDisplayFormat(
        UpperCase(format).find("ISODATE") != std::string::npos ? "yyyy-mm-ddThh24:mi:ss.fffTZR" : format);
    result = ReplaceAll(result, "EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS");
    result = ReplaceAll(result, "EXCEL DATE", "YYYY-MM-DD");
    result = ReplaceAll(result, "EXCEL TIME", "HH24:MI:SS");
    result = ReplaceAll(ReplaceAll(result, " TZR", ""), "TZR", "");
    // The ISO separator only: "AUTO DETECT" and month or day names keep their "T".
    size_t separator = result.find("DDTHH");
    if (separator != std::string::npos) result[separator + 2] = ' ';
    if (EndsWith(result, "Z")) result.pop_back();
    return result;
}

void TDB2DateFormatParser::NormalizeValue() {
    TranslateAmPm();
    TranslateMonthNames();
    UnwrapIsoDate();
    StripZoneBeforeYear();
    ReplaceTSeparator();
    DropTrailingZ();
}

// A zone is looked for at the end of the value; where the year follows the zone
// ("Tue May 06 10:20:30 +0800 2014") the year is set aside meanwhile, or it would be taken for one.
void TDB2DateFormatParser::StripZoneBeforeYear() {
    std::string year;
    size_t blank = FWorkValue.find_last_of(' ');
    if (EndsWith(FEffectiveUpper, "TZR YYYY") && blank != std::string::npos) {
        year = FWorkValue.substr(blank);
        FWorkValue.resize(blank);
    }
    StripTimeZone();
    FWorkValue += year;
}
