#include "platform/access/UJetSql.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/access/jet/UJetValueCodec.h"
#include "platform/dal/UDalTypes.h"
#include "platform/os/UTextUtil.h"

namespace {

// Jet functions and the SQLite function that implements each.
const std::map<std::string, std::string>& JetFunctions() {
    static const std::map<std::string, std::string> names = {
        {"iif", "iif"},         {"nz", "jet_nz"},       {"len", "jet_len"},       {"left", "jet_left"},
        {"right", "jet_right"}, {"mid", "jet_mid"},     {"ucase", "jet_ucase"},   {"lcase", "jet_lcase"},
        {"trim", "jet_trim"},   {"ltrim", "jet_ltrim"}, {"rtrim", "jet_rtrim"},   {"instr", "jet_instr"},
        {"format", "jet_format"}, {"year", "jet_year"}, {"month", "jet_month"},   {"day", "jet_day"},
        {"hour", "jet_hour"},   {"minute", "jet_minute"}, {"second", "jet_second"}, {"now", "jet_now"},
        {"date", "jet_date"},   {"dateserial", "jet_dateserial"}, {"cstr", "jet_cstr"}, {"clng", "jet_clng"},
        {"cint", "jet_cint"},   {"cdbl", "jet_cdbl"},   {"int", "jet_int"},       {"fix", "jet_fix"},
        {"val", "jet_val"}};
    return names;
}


std::string SqliteString(const std::string& text) {
    std::string quoted = "'";
    quoted += ReplaceAll(text, "'", "''");
    quoted += '\'';
    return quoted;
}

// Jet wildcards to LIKE wildcards: * -> %, ? -> _, [x] -> x (a bracketed character is literal).
std::string LikePattern(const std::string& p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '*') out += '%';
        else if (p[i] == '?') out += '_';
        else if (p[i] == '[' && i + 2 < p.size() && p[i + 2] == ']') { out += p[i + 1]; i += 2; }
        else out += p[i];
    }
    return out;
}

class TRewriter {
public:
    TRewriter(const std::string& sql, const std::string& fileName) : S(sql), File(fileName) {}

    std::string Run() {
        CheckStatementKind();
        while (I < S.size()) Step();
        if (!Tops.empty() && Tops.back().Depth == 0) Out += " limit " + Tops.back().Count;
        return Out;
    }

private:
    struct TTop {
        int Depth;
        std::string Count;
    };

    [[noreturn]] void Unsupported(const std::string& keyword) {
        throw EUniError("Cannot run " + UpperCase(keyword) + " on Access database " + File + ": the statement is not supported");
    }

    std::string WordAt(size_t& pos) const {
        while (pos < S.size() && (std::isspace(static_cast<unsigned char>(S[pos])) || S[pos] == '(')) ++pos;
        size_t start = pos;
        while (pos < S.size() && IsJetNameChar(S[pos])) ++pos;
        return LowerCase(S.substr(start, pos - start));
    }

    void CheckStatementKind() {
        size_t pos = 0;
        std::string first = WordAt(pos);
        if (first != "select" && first != "with") Unsupported(first);
    }

    void Step() {
        char c = S[I];
        if (c == '[') return Bracket();
        if (c == '\'' || c == '"') return Quoted(c);
        if (c == '#') return DateLiteral();
        if (c == '-' && I + 1 < S.size() && S[I + 1] == '-') return Copy(S.find('\n', I));
        if (c == '/' && I + 1 < S.size() && S[I + 1] == '*') {
            size_t end = S.find("*/", I + 2);
            return Copy(end == std::string::npos ? end : end + 2);
        }
        if (c == '&') { Out += "||"; ++I; return; }
        if (c == '(') { ++Depth; Out += c; ++I; return; }
        if (c == ')') { CloseTop(); --Depth; Out += c; ++I; return; }
        if (c == ';') { ++I; return; }
        if (IsJetNameStart(c)) return Word();
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = I;
            while (j < S.size() && (std::isalnum(static_cast<unsigned char>(S[j])) || S[j] == '.')) ++j;
            return Copy(j);
        }
        if (!std::isspace(static_cast<unsigned char>(c))) AfterLike = false;
        Out += c;
        ++I;
    }

    void Copy(size_t end) {
        if (end == std::string::npos) end = S.size();
        Out.append(S, I, end - I);
        I = end;
    }

    void CloseTop() {
        if (!Tops.empty() && Tops.back().Depth == Depth) {
            Out += " limit " + Tops.back().Count;
            Tops.pop_back();
        }
    }

    void Bracket() {
        size_t end = S.find(']', I + 1);
        if (end == std::string::npos) throw EUniError("Syntax error: missing ] in " + S);
        Out += '"';
        Out += ReplaceAll(S.substr(I + 1, end - I - 1), "\"", "\"\"");
        Out += '"';
        I = end + 1;
        LastWord.clear();
    }

    void Quoted(char quote) {
        std::string text;
        size_t j = I + 1;
        for (;; ++j) {
            if (j >= S.size()) throw EUniError("Syntax error: unterminated text in " + S);
            if (S[j] == quote) {
                if (j + 1 < S.size() && S[j + 1] == quote) { text += quote; ++j; continue; }
                break;
            }
            text += S[j];
        }
        I = j + 1;
        Out += SqliteString(AfterLike ? LikePattern(text) : text);
        AfterLike = false;
        LastWord.clear();
    }

    void DateLiteral() {
        size_t end = S.find('#', I + 1);
        std::string iso;
        if (end == std::string::npos || !ParseJetDateLiteral(S.substr(I + 1, end - I - 1), iso))
            throw EUniError("Syntax error in date in query expression: " + S);
        Out += SqliteString(iso);
        I = end + 1;
        LastWord.clear();
    }

    void Word() {
        size_t j = I;
        while (j < S.size() && IsJetNameChar(S[j])) ++j;
        std::string word = S.substr(I, j - I);
        std::string lower = LowerCase(word);
        I = j;
        bool prevDot = !Out.empty() && Out.back() == '.';
        size_t k = I;
        while (k < S.size() && std::isspace(static_cast<unsigned char>(S[k]))) ++k;
        bool call = k < S.size() && S[k] == '(';
        std::string name = !lower.empty() && lower.back() == '$' ? lower.substr(0, lower.size() - 1) : lower;
        AfterLike = lower == "like";
        if (call && !prevDot && JetFunctions().count(name)) {
            Out += JetFunctions().at(name);
        } else if (lower == "top" && (LastWord == "select" || LastWord == "distinct" || LastWord == "all")) {
            TopClause();
        } else if (lower == "into" && Depth == 0 && SawSelect) {
            Unsupported("select into");
        } else if ((lower == "true" || lower == "false") && !prevDot) {
            Out += lower == "true" ? "-1" : "0";
        } else if (lower == "distinctrow") {
            Out += "distinct";
        } else if (lower == "mod") {
            Out += "%";
        } else {
            Out += word;
        }
        if (lower == "select") SawSelect = true;
        if (lower != "top") LastWord = lower == "distinctrow" ? "distinct" : lower;
    }

    void TopClause() {
        size_t j = I;
        while (j < S.size() && std::isspace(static_cast<unsigned char>(S[j]))) ++j;
        size_t start = j;
        while (j < S.size() && std::isdigit(static_cast<unsigned char>(S[j]))) ++j;
        if (j == start) throw EUniError("Syntax error in TOP clause: " + S);
        std::string count = S.substr(start, j - start);
        size_t k = j;
        while (k < S.size() && std::isspace(static_cast<unsigned char>(S[k]))) ++k;
        size_t pos = k;
        if (WordAt(pos) == "percent") throw EUniError("TOP ... PERCENT is not supported on Access database " + File);
        Tops.push_back({Depth, count});
        I = k;
    }

    const std::string& S;
    const std::string& File;
    std::string Out;
    size_t I = 0;
    int Depth = 0;
    std::vector<TTop> Tops;
    std::string LastWord;
    bool AfterLike = false;
    bool SawSelect = false;
};

bool ReadInt(const std::string& s, size_t& pos, int& out, size_t maxDigits) {
    size_t start = pos;
    out = 0;
    while (pos < s.size() && pos - start < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos])))
        out = out * 10 + (s[pos++] - '0');
    return pos > start;
}

bool ParseTime(const std::string& s, size_t& pos, TDalDateTime& dt) {
    if (!ReadInt(s, pos, dt.Hour, 2) || pos >= s.size() || s[pos] != ':') return false;
    ++pos;
    if (!ReadInt(s, pos, dt.Minute, 2)) return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!ReadInt(s, pos, dt.Second, 2)) return false;
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    std::string rest = LowerCase(s.substr(pos));
    if (rest == "pm" && dt.Hour < 12) dt.Hour += 12;
    else if (rest == "am" && dt.Hour == 12) dt.Hour = 0;
    else if (!rest.empty() && rest != "am" && rest != "pm") return false;
    pos = s.size();
    return dt.Hour < 24 && dt.Minute < 60 && dt.Second < 60;
}

}  // namespace

bool ParseJetDateLiteral(const std::string& raw, std::string& isoOut) {
    std::string s = Trim(raw);
    TDalDateTime dt;
    dt.Year = 1899, dt.Month = 12, dt.Day = 30;
    size_t pos = 0;
    int a = 0, b = 0, c = 0;
    size_t colon = s.find(':');
    size_t firstSep = s.find_first_of("/-");
    bool hasDate = firstSep != std::string::npos && (colon == std::string::npos || firstSep < colon);
    if (hasDate) {
        if (!ReadInt(s, pos, a, 4) || pos >= s.size()) return false;
        char sep = s[pos++];
        if (!ReadInt(s, pos, b, 2) || pos >= s.size() || s[pos++] != sep || !ReadInt(s, pos, c, 4)) return false;
        if (sep == '-' && a > 31) dt.Year = a, dt.Month = b, dt.Day = c;  // yyyy-mm-dd
        else dt.Month = a, dt.Day = b, dt.Year = c < 100 ? (c < 30 ? 2000 + c : 1900 + c) : c;  // m/d/yyyy
        if (dt.Month < 1 || dt.Month > 12 || dt.Day < 1 || dt.Day > JetDaysInMonth(dt.Year, dt.Month)) return false;
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }
    if (pos < s.size() && !ParseTime(s, pos, dt)) return false;
    if (pos != s.size()) return false;
    isoOut = DalDateTimeText(dt);
    return true;
}

std::string RewriteJetSql(const std::string& jetSql, const std::string& fileName) {
    return TRewriter(jetSql, fileName).Run();
}
