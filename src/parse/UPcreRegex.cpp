#include "parse/UPcreRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/os/UErrors.h"

TPcreRegex::TPcreRegex(const std::string& pattern) : FPattern(pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset,
                          nullptr);
    if (!FCode) {
        PCRE2_UCHAR text[256];
        pcre2_get_error_message(error, text, sizeof text);
        throw EError("Invalid regular expression '" + pattern + "': " + reinterpret_cast<const char*>(text));
    }
    pcre2_jit_compile(FCode, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when JIT is missing
    FMatchData = pcre2_match_data_create_from_pattern(FCode, nullptr);
}

TPcreRegex::~TPcreRegex() {
    pcre2_match_data_free(FMatchData);
    pcre2_code_free(FCode);
}

int TPcreRegex::Run(std::string_view subject) const {
    return pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, FMatchData,
                       nullptr);
}

bool TPcreRegex::Matches(std::string_view subject) const {
    return Run(subject) > 0;
}

std::vector<TRegexSpan> TPcreRegex::Match(std::string_view subject) const {
    std::vector<TRegexSpan> spans;
    int count = Run(subject);
    if (count <= 0) return spans;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(FMatchData);
    spans.resize(count);
    for (int i = 0; i < count; ++i) {
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        spans[i] = {ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i], true};
    }
    return spans;
}
