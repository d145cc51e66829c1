#pragma once
// UTF-8 and the text of Jet files: UCS-2 (UTF-16LE) in Jet4 and ACE, including its compressed
// form, and the code page bytes of Jet3. Internal to the Jet layer.
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> Utf8ToUcs2(const std::string& text);
std::string Ucs2ToUtf8(const std::uint8_t* data, std::size_t size);
// Text column bytes as stored: plain UCS-2, or compressed when they start with FF FE.
std::string JetTextToUtf8(const std::uint8_t* data, std::size_t size);
// Into out (its room reused); lone surrogates become U+FFFD, so that the result is valid UTF-8.
void JetTextToUtf8(const std::uint8_t* data, std::size_t size, std::string& out);

// Jet3 text: bytes of the file's code page (Windows-1252 when the system does not know it);
// a byte without a character in it becomes '?'.
class TJetCodePage {
  public:
    explicit TJetCodePage(int codePage);
    ~TJetCodePage();
    TJetCodePage(const TJetCodePage&) = delete;
    TJetCodePage& operator=(const TJetCodePage&) = delete;
    void ToUtf8(const std::uint8_t* data, std::size_t size, std::string& out);
    std::string ToUtf8(const std::uint8_t* data, std::size_t size) {
        std::string out;
        ToUtf8(data, size, out);
        return out;
    }

  private:
    void* FConverter;  // iconv_t
};
