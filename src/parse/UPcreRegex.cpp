/*
 * Patterns compile through a process-wide cache keyed by pattern text, so each distinct pattern is
 * compiled and JIT-compiled once. Its code is shared by every TPcreRegex built from that pattern.
 * Each regex owns match data that Run overwrites on every match, and Match reads its offsets right
 * afterwards, so one regex object must not be matched from two threads at once.
 */
#include "parse/UPcreRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>
#include <unordered_map>

#include "platform/os/UErrors.h"

namespace {

std::shared_ptr<const pcre2_code> Compile(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // No options are set, so matching is case-sensitive; the explicit length means the pattern
    // needs no terminator.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error,
                                     &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR text[256];
        pcre2_get_error_message(error, text, sizeof text);
        throw EError("Invalid regular expression '" + pattern + "': " + reinterpret_cast<const char*>(text));
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when JIT is missing
    return std::shared_ptr<const pcre2_code>(
        code, [](const pcre2_code* c) { pcre2_code_free(const_cast<pcre2_code*>(c)); });
}

// JIT compiling costs far more than matching, and every date parser compiles the same patterns:
// each pattern is compiled once. Compiled code is read-only, so threads may share it.
std::shared_ptr<const pcre2_code> Compiled(const std::string& pattern) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<const pcre2_code>> patterns;
    // The lock covers both lookup and compiling, so two threads asking for a new pattern at once
    // compile it only once; entries are never removed.
    std::lock_guard<std::mutex> guard(lock);
    auto found = patterns.find(pattern);
    if (found != patterns.end()) return found->second;
    auto code = Compile(pattern);
    patterns.emplace(pattern, code);
    return code;
}

}  // namespace

TPcreRegex::TPcreRegex(const std::string& pattern) : FPattern(pattern), FCode(Compiled(pattern)) {
    // Match data made from the pattern has room for every capture group, so a match is never cut
    // short for lack of offset slots.
    FMatchData = pcre2_match_data_create_from_pattern(FCode.get(), nullptr);
}

TPcreRegex::~TPcreRegex() {
    pcre2_match_data_free(FMatchData);
}

// This returns the pcre2_match result: on success, one more than the highest group that was set; a
// negative code for no match or an error.
int TPcreRegex::Run(std::string_view subject) const {
    return pcre2_match(FCode.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                       FMatchData, nullptr);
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
        // A group below the highest set one that took no part keeps the default span, with Set
        // false.
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        spans[i] = {ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i], true};
    }
    return spans;
}
