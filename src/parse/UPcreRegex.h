#pragma once
// A case-sensitive PCRE2 pattern compiled once per process (with JIT where available) and matched
// many times.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

// One capture of a match: offset and length in the subject; Set is false for a group that took no part.
struct TRegexSpan {
    size_t Offset = 0;
    size_t Length = 0;
    bool Set = false;
};

class TPcreRegex {
  public:
    // Fails with an EError naming the pattern when it does not compile.
    explicit TPcreRegex(const std::string& pattern);
    ~TPcreRegex();
    TPcreRegex(const TPcreRegex&) = delete;
    TPcreRegex& operator=(const TPcreRegex&) = delete;

    const std::string& Pattern() const { return FPattern; }
    bool Matches(std::string_view subject) const;
    // The whole match first, then every group up to the highest one that took part; empty when
    // nothing matched.
    std::vector<TRegexSpan> Match(std::string_view subject) const;

  private:
    int Run(std::string_view subject) const;

    std::string FPattern;
    std::shared_ptr<const pcre2_real_code_8> FCode;  // shared by every regex of the same pattern
    pcre2_real_match_data_8* FMatchData = nullptr;   // reused: a pattern serves one thread
};
