#pragma once
// TDateFormatParser: brings a date or time value of a named (or detected) format into the text a
// destination kind reads; the base class serves kinds without a parser of their own. Also the
// duration and file-name helpers the run reports share.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "parse/UDateFormatDetector.h"
#include "parse/UDateTime.h"
#include "platform/os/UObject.h"

// Sample rows of a source: each row the texts of its fields.
using TSampleRows = std::vector<std::vector<std::string>>;

// The locale's AM/PM designators and short month names, and their English forms.
class TDateLocaleTranslator {
  public:
    // Reads the current locale settings.
    TDateLocaleTranslator();

    bool HasAmPm(const std::string& text) const;
    std::string AmPmToEnglish(std::string text) const;
    bool HasMonthName(const std::string& text) const;
    std::string MonthNamesToEnglish(std::string text) const;
    // "may" (in any case) -> "5", after translating local month names.
    std::string MonthNamesToNumbers(const std::string& text) const;

  private:
    std::string FAm;
    std::string FPm;
    std::array<std::string, 12> FMonthNames;
};

class TDateFormatParser : public TObject {
  public:
    TDateFormatParser();
    ~TDateFormatParser() override;

    // The value cleaned for its format (a display format, a format name or "detect per record");
    // a value that does not fit is passed on for the database to reject.
    std::string ParseDateText(const std::string& value, const std::string& format);
    // The value read by its format's pattern; 1900-01-01 when it does not match.
    TDateTime ParseDateTime(const std::string& value, const std::string& format);

    std::string DetectFormat(const std::string& value);
    // The display format for a sample column; DefaultFormat when nothing is detected.
    std::string DetectFromSamples(const TSampleRows& rows, size_t column);
    // The format name of the last non-empty sample, or "CANNOT DETECT".
    std::string DetectFromSamplesRaw(const TSampleRows& rows, size_t column);

    std::string DefaultFormat() const;
    // "Auto Detect", then the display format of every detectable format.
    const std::vector<std::string>& DisplayFormats();

    virtual std::string ToDisplayFormat(const std::string& format) const;
    virtual std::string DetectDisplayFormat(const std::string& value);
    // The format text the destination's string-to-date function takes.
    virtual std::string ToDatabaseFormat(const std::string& format) const;

    const std::string& EffectiveFormat() const { return FEffectiveFormat; }

  protected:
    virtual void RegisterRewriteFormats() {}
    virtual void RewriteValue() {}
    virtual void NormalizeValue() {}

    // Cleaning steps the kinds combine in NormalizeValue.
    void TranslateAmPm();
    void TranslateMonthNames();
    void UnwrapIsoDate();
    void StripTimeZone();
    void ReplaceTSeparator();
    void DropTrailingZ();

    std::unordered_set<std::string> FRewriteFormats;
    std::string FEffectiveFormat;
    std::string FEffectiveUpper;               // FEffectiveFormat in upper case, for its tests row by row
    std::optional<std::string> FResolvedFrom;  // the format FEffectiveFormat was resolved from
    std::string FWorkValue;

  private:
    // Tables that depend on the kind's display form, built on first use (not from the constructor,
    // where the kind's overrides are not yet in place).
    void PrepareKindTables();
    void ResolveFormat(const std::string& value, const std::string& format);
    void SetEffectiveFormat(std::string format);
    void ExcelSerialToText();

    TDateFormatDetector FDetector;
    TDateLocaleTranslator FTranslator;
    std::unordered_map<std::string, std::string> FRegexPieces;        // pattern -> token
    std::unordered_map<std::string, const TPcreRegex*> FFormatRegex;  // upper-cased name -> pattern
    std::unordered_map<std::string, std::string> FDisplayToFormat;    // upper-cased display -> name
    std::vector<std::string> FDisplayFormats;
    bool FKindTablesReady = false;
    TPcreRegex FZoneRegex;   // a zone offset at the end of a value
    TPcreRegex FGroupRegex;  // a parenthesized group of a pattern
};

// "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any case) replaced by the parts of the time.
std::string ExpandDatePlaceholders(const std::string& text, const TDateTime& time);
std::string ExpandDatePlaceholders(const std::string& text);
// "hh:mm:ss" of a duration rounded to whole seconds, half a second to the even one.
std::string FormatDuration(int64_t milliseconds);
// The time still to go at the pace so far; 0 before anything is done.
int64_t EstimateRemaining(int64_t done, int64_t total, int64_t elapsedMilliseconds);
