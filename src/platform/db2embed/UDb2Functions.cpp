#include "UDb2Functions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "UDb2Catalog.h"
#include "UDb2Error.h"
#include "UDb2FunctionSupport.h"
#include "UDb2Values.h"
#include "platform/os/UCivilDate.h"

namespace {

[[noreturn]] void Incompatible(const char* column) {
    throw TDb2Error("42821", -408,
                    "A value is not compatible with the data type of its assignment target.  "
                    "Target name is \"" +
                        std::string(column) + "\".");
}

[[noreturn]] void Overflow() {
    throw TDb2Error("22003", -413, "Overflow occurred during numeric data type conversion.");
}

[[noreturn]] void ArithmeticOverflow() {
    throw TDb2Error("22003", -802, "Arithmetic overflow or other arithmetic exception occurred.");
}

// Cuts a UTF-8 string to at most maxUnits (bytes or UTF-16 units) without splitting a character.
std::string CutUtf8(const std::string& s, int64_t maxUnits, bool graphic) {
    int64_t units = 0;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        int64_t u = graphic ? (len == 4 ? 2 : 1) : static_cast<int64_t>(len);
        if (units + u > maxUnits) break;
        units += u;
        i += len;
    }
    return s.substr(0, i);
}

bool Digits(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

int Number2(const char* p) {
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// True when text is already in the stored form of the type ("YYYY-MM-DD", "HH:MM:SS",
// "YYYY-MM-DD HH:MM:SS.f..." with the type's fraction digits) and its fields are in range.
bool IsCanonical(const char* p, int n, const TDb2Type& type) {
    auto date = [&](const char* d) {
        if (!Digits(d, 4) || d[4] != '-' || !Digits(d + 5, 2) || d[7] != '-' || !Digits(d + 8, 2))
            return false;
        int y = std::atoi(std::string(d, 4).c_str()), m = Number2(d + 5), day = Number2(d + 8);
        static const int dim[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return y >= 1 && m >= 1 && m <= 12 && day >= 1 && day <= dim[m - 1] && (m != 2 || day <= 28 || leap);
    };
    auto time = [&](const char* t) {
        return Digits(t, 2) && t[2] == ':' && Digits(t + 3, 2) && t[5] == ':' && Digits(t + 6, 2) &&
               Number2(t) < 24 && Number2(t + 3) < 60 && Number2(t + 6) < 60;
    };
    if (!p) return false;
    switch (type.Kind) {
        case EDb2Kind::Date:
            return n == 10 && date(p);
        case EDb2Kind::Time:
            return n == 8 && time(p);
        default: {
            int fraction = static_cast<int>(type.Length);
            int expected = 19 + (fraction > 0 ? fraction + 1 : 0);
            return n == expected && date(p) && p[10] == ' ' && time(p + 11) &&
                   (fraction == 0 || (p[19] == '.' && Digits(p + 20, fraction)));
        }
    }
}

void ResultStored(sqlite3_context* ctx, const std::string& decimalText) {
    sqlite3_result_text(ctx, decimalText.c_str(), static_cast<int>(decimalText.size()), SQLITE_TRANSIENT);
}

std::string NumberText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return DoubleText(sqlite3_value_double(v));
        default:
            return ValueText(v);
    }
}

// Assignment of v to a value of `type`; `cast` selects CAST rules (strings are cut, not refused).
// `column` names the target in messages (a C string: built into text only when an error needs it).
void AssignValue(sqlite3_context* ctx, sqlite3_value* v, const TDb2Type& type, const char* column,
                 bool cast) {
    int vt = sqlite3_value_type(v);
    if (vt == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (type.Kind) {
        case EDb2Kind::SmallInt:
        case EDb2Kind::Integer:
        case EDb2Kind::BigInt: {
            if (vt == SQLITE_BLOB) Incompatible(column);
            int64_t value;
            if (vt == SQLITE_INTEGER) {
                value = sqlite3_value_int64(v);
            } else {
                std::string text = vt == SQLITE_TEXT ? ValueText(v) : std::string();
                std::optional<int64_t> exact = vt == SQLITE_TEXT ? ParseInteger(text) : std::nullopt;
                if (exact)
                    value = *exact;
                else {
                    double d = vt == SQLITE_FLOAT ? sqlite3_value_double(v) : ParseNumber(text);
                    // Next to the bounds a double cannot tell the text's digits apart: compare them exactly.
                    static const std::string below = "-9223372036854775809", above = "9223372036854775808";
                    if (vt == SQLITE_TEXT &&
                        (CompareDecimalText(text.data(), text.size(), below.data(), below.size()) <= 0 ||
                         CompareDecimalText(text.data(), text.size(), above.data(), above.size()) >= 0))
                        Overflow();
                    // The bounds are exact doubles: -2^63 fits, 2^63 does not.
                    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) Overflow();
                    value = static_cast<int64_t>(std::trunc(d));
                }
            }
            int64_t lo = type.Kind == EDb2Kind::SmallInt  ? -32768
                         : type.Kind == EDb2Kind::Integer ? INT32_MIN
                                                          : INT64_MIN;
            int64_t hi = type.Kind == EDb2Kind::SmallInt  ? 32767
                         : type.Kind == EDb2Kind::Integer ? INT32_MAX
                                                          : INT64_MAX;
            if (value < lo || value > hi) Overflow();
            sqlite3_result_int64(ctx, value);
            return;
        }
        case EDb2Kind::Decimal: {
            if (vt == SQLITE_BLOB) Incompatible(column);
            ResultStored(ctx, NormalizeDecimal(NumberText(v), static_cast<int>(type.Length), type.Scale));
            return;
        }
        case EDb2Kind::Real:
        case EDb2Kind::Double:
        case EDb2Kind::DecFloat: {
            if (vt == SQLITE_BLOB) Incompatible(column);
            double d = vt == SQLITE_TEXT ? ParseNumber(ValueText(v)) : sqlite3_value_double(v);
            if (!std::isfinite(d) || (type.Kind == EDb2Kind::Real && std::fabs(d) > 3.4028234663852886e38))
                Overflow();
            if (vt == SQLITE_INTEGER && type.Kind == EDb2Kind::DecFloat)
                sqlite3_result_int64(ctx, sqlite3_value_int64(v));
            else
                sqlite3_result_double(ctx, d);
            return;
        }
        case EDb2Kind::Boolean: {
            if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) {
                sqlite3_result_int(ctx, sqlite3_value_double(v) != 0);
                return;
            }
            std::string s = Upper(ValueText(v));
            while (!s.empty() && s.back() == ' ') s.pop_back();
            if (s == "TRUE" || s == "T" || s == "YES" || s == "Y" || s == "ON" || s == "1")
                sqlite3_result_int(ctx, 1);
            else if (s == "FALSE" || s == "F" || s == "NO" || s == "N" || s == "OFF" || s == "0")
                sqlite3_result_int(ctx, 0);
            else
                throw TDb2Error("22018", -420,
                                "Invalid character found in a character string argument of the "
                                "function \"BOOLEAN\".");
            return;
        }
        case EDb2Kind::Date:
        case EDb2Kind::Time:
        case EDb2Kind::Timestamp: {
            if (vt != SQLITE_TEXT) Incompatible(column);
            if (IsCanonical(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v),
                            type)) {
                sqlite3_result_value(ctx, v);
                return;
            }
            std::string text = ValueText(v);
            std::string out = type.Kind == EDb2Kind::Date ? NormalizeDate(text)
                              : type.Kind == EDb2Kind::Time
                                  ? NormalizeTime(text)
                                  : NormalizeTimestamp(text, static_cast<int>(type.Length));
            sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
            return;
        }
        case EDb2Kind::Blob:
        case EDb2Kind::Binary:
        case EDb2Kind::VarBinary: {
            const void* data = sqlite3_value_blob(v);
            std::string bytes(static_cast<const char*>(data ? data : ""), sqlite3_value_bytes(v));
            int64_t max = type.Length;
            if (static_cast<int64_t>(bytes.size()) > max) {
                if (!cast)
                    throw TDb2Error("22001", -404,
                                    "A string in the UPDATE or INSERT statement is too long for "
                                    "column \"" +
                                        std::string(column) + "\".");
                bytes.resize(max);
            }
            if (type.Kind == EDb2Kind::Binary) bytes.resize(max, type.IsBitData() ? ' ' : '\0');
            sqlite3_result_blob64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
            return;
        }
        default: {
            if (vt == SQLITE_BLOB && !cast) Incompatible(column);
            if (vt == SQLITE_TEXT && (type.Kind == EDb2Kind::VarChar || type.Kind == EDb2Kind::Clob) &&
                sqlite3_value_bytes(v) <= type.Length) {
                sqlite3_result_value(ctx, v);
                return;
            }
            std::string s = vt == SQLITE_FLOAT ? DoubleText(sqlite3_value_double(v)) : ValueText(v);
            bool graphic = type.IsGraphic();
            int64_t max = type.Kind == EDb2Kind::LongVarChar      ? 32700
                          : type.Kind == EDb2Kind::LongVarGraphic ? 16350
                                                                  : type.Length;
            int64_t length = graphic ? Utf16Length(s) : static_cast<int64_t>(s.size());
            if (length > max) {
                std::string cut = CutUtf8(s, max, graphic);
                // Trailing blanks beyond the length are dropped silently, anything else is an error.
                bool blanks = s.find_first_not_of(' ', cut.size()) == std::string::npos;
                if (!blanks && !cast)
                    throw TDb2Error("22001", -404,
                                    "A string in the UPDATE or INSERT statement is too long for column \"" +
                                        std::string(column) + "\".");
                s = cut;
                length = graphic ? Utf16Length(s) : static_cast<int64_t>(s.size());
            }
            if (type.Kind == EDb2Kind::Char || type.Kind == EDb2Kind::Graphic) s.append(max - length, ' ');
            sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            return;
        }
    }
}

TDb2Type TypeArgs(sqlite3_value** argv) {
    TDb2Type type;
    type.Kind = static_cast<EDb2Kind>(sqlite3_value_int(argv[1]));
    type.Length = sqlite3_value_int64(argv[2]);
    type.Scale = sqlite3_value_int(argv[3]);
    return type;
}

void FnAssign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        auto column = reinterpret_cast<const char*>(sqlite3_value_text(argv[4]));
        AssignValue(ctx, argv[0], TypeArgs(argv), column ? column : "", false);
    });
}

void FnConvert(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        TDb2Type type = TypeArgs(argv);
        // CAST of a timestamp text to DATE or TIME takes its part.
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && type.Kind == EDb2Kind::Time) {
            std::string text = ValueText(argv[0]);
            if (text.size() >= 19 && (text[10] == ' ' || text[10] == '-' || text[10] == 'T')) {
                std::string ts = NormalizeTimestamp(text, 0);
                std::string t = ts.substr(11, 8);
                sqlite3_result_text(ctx, t.c_str(), -1, SQLITE_TRANSIENT);
                return;
            }
        }
        AssignValue(ctx, argv[0], type, "", true);
    });
}

// A statement a function runs on the catalog; it finalizes itself.
struct TCatalogQuery {
    sqlite3* Db;
    sqlite3_stmt* S = nullptr;
    TCatalogQuery(sqlite3* db, const char* sql) : Db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &S, nullptr) != SQLITE_OK) Fail();
    }
    ~TCatalogQuery() { sqlite3_finalize(S); }
    TCatalogQuery(const TCatalogQuery&) = delete;
    TCatalogQuery& operator=(const TCatalogQuery&) = delete;
    [[noreturn]] void Fail() const {
        throw Db2ErrorFromSqlite(sqlite3_extended_errcode(Db), sqlite3_errmsg(Db));
    }
    void Bind(const std::string& schema, const std::string& name) {
        sqlite3_bind_text(S, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(S, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    }
    void Run() {
        if (sqlite3_step(S) != SQLITE_DONE) Fail();
    }
};

TDb2Session* Session(sqlite3_context* ctx) {
    return static_cast<TDb2Session*>(sqlite3_user_data(ctx));
}

void FnNextVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        sqlite3_stmt* s = nullptr;
        const char* sql =
            "UPDATE db2_identity SET nextval = nextval + increment WHERE tabschema = ?1 AND "
            "tabname = ?2 AND colname = ?3 RETURNING nextval - increment, increment";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw Db2ErrorFromSqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        for (int i = 0; i < 3; ++i) sqlite3_bind_value(s, i + 1, argv[i]);
        int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) {
            std::string msg = sqlite3_errmsg(db);
            sqlite3_finalize(s);
            throw Db2ErrorFromSqlite(rc, msg);
        }
        int64_t value = sqlite3_column_int64(s, 0), increment = sqlite3_column_int64(s, 1);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
        Session(ctx)->IdentitiesReached[{ValueText(argv[0]), ValueText(argv[1]), ValueText(argv[2])}] = {
            value + increment, increment};
        Session(ctx)->LastIdentity = value;
        Session(ctx)->HasIdentity = true;
        sqlite3_result_int64(ctx, value);
    });
}

// db2_sequence_next(schema, name): the sequence's next value. Past its last value it starts again at the
// other end (CYCLE) or is exhausted.
void FnSequenceNext(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        std::string schema = ValueText(argv[0]), name = ValueText(argv[1]);
        TCatalogQuery read(
            db,
            "SELECT i.nextval, i.increment, s.minvalue, s.maxvalue, s.cycle FROM db2_identity i "
            "JOIN db2_sequences s ON s.seqschema = i.tabschema AND s.seqname = i.colname "
            "WHERE i.tabschema = ?1 AND i.tabname = '' AND i.colname = ?2");
        read.Bind(schema, name);
        if (sqlite3_step(read.S) != SQLITE_ROW)
            throw TDb2Error("42704", -204, "\"" + schema + "." + name + "\" is an undefined name.");
        int64_t value = sqlite3_column_int64(read.S, 0), increment = sqlite3_column_int64(read.S, 1);
        int64_t min = sqlite3_column_int64(read.S, 2), max = sqlite3_column_int64(read.S, 3);
        bool cycle = std::string(reinterpret_cast<const char*>(sqlite3_column_text(read.S, 4))) == "Y";
        if (value < min || value > max) {
            if (!cycle)
                throw TDb2Error("23522", -359,
                                "The range of values for the identity column or sequence is exhausted.");
            value = increment > 0 ? min : max;
        }
        int64_t next;
        if (__builtin_add_overflow(value, increment, &next)) next = increment > 0 ? INT64_MAX : INT64_MIN;
        TCatalogQuery write(db,
                            "UPDATE db2_identity SET nextval = ?3 WHERE tabschema = ?1 AND tabname = '' AND "
                            "colname = ?2");
        write.Bind(schema, name);
        sqlite3_bind_int64(write.S, 3, next);
        write.Run();
        Session(ctx)->IdentitiesReached[{schema, "", name}] = {next, increment};
        Session(ctx)->SequenceValues[{schema, name}] = value;
        sqlite3_result_int64(ctx, value);
    });
}

// db2_sequence_previous(schema, name): the value this connection last took from the sequence.
void FnSequencePrevious(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        auto& values = Session(ctx)->SequenceValues;
        auto value = values.find({ValueText(argv[0]), ValueText(argv[1])});
        if (value == values.end())
            throw TDb2Error("51035", -845,
                            "A PREVIOUS VALUE expression cannot be used before the NEXT VALUE expression "
                            "generates a value in the current session for sequence \"" +
                                ValueText(argv[0]) + "." + ValueText(argv[1]) + "\".");
        sqlite3_result_int64(ctx, value->second);
    });
}

void FnIdentityValLocal(sqlite3_context* ctx, int, sqlite3_value**) {
    if (Session(ctx)->HasIdentity)
        sqlite3_result_int64(ctx, Session(ctx)->LastIdentity);
    else
        sqlite3_result_null(ctx);
}

void FnRegister(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string name = ValueText(argv[0]);
    TDb2Session* s = Session(ctx);
    std::string value = name == "SCHEMA"      ? s->Schema
                        : name == "USER"      ? s->User
                        : name == "SERVER"    ? s->Server
                        : name == "ISOLATION" ? s->Isolation
                        : name == "PATH"
                            ? "\"SYSIBM\",\"SYSFUN\",\"SYSPROC\",\"SYSIBMADM\",\"" + s->User + "\""
                            : "";
    if (name == "LOCK TIMEOUT") {
        sqlite3_result_int64(ctx, s->LockTimeout);
        return;
    }
    if (name == "TIMEZONE") {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        long offset = local.tm_gmtoff;
        sqlite3_result_int64(ctx, (offset / 3600) * 10000 + ((offset % 3600) / 60) * 100);
        return;
    }
    sqlite3_result_text(ctx, value.c_str(), -1, SQLITE_TRANSIENT);
}

std::string NowText(const std::string& kind, std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    long micros = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    if (kind == "DATE")
        std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    else if (kind == "TIME")
        std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    else {
        char base[32];
        std::strftime(base, sizeof base, "%Y-%m-%d %H:%M:%S", &tm);
        std::snprintf(buf, sizeof buf, "%s.%06ld", base, micros);
    }
    return buf;
}

void FnNow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDb2Session* s = Session(ctx);
    auto now = s->StatementTime == std::chrono::system_clock::time_point() ? std::chrono::system_clock::now()
                                                                           : s->StatementTime;
    std::string v = NowText(ValueText(argv[0]), now);
    sqlite3_result_text(ctx, v.c_str(), -1, SQLITE_TRANSIENT);
}

bool LooksLikeTimestamp(const std::string& s) {
    if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

void FnChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        int vt = sqlite3_value_type(argv[0]);
        if (vt == SQLITE_NULL) return sqlite3_result_null(ctx);
        std::string s = vt == SQLITE_FLOAT ? DoubleText(sqlite3_value_double(argv[0])) : ValueText(argv[0]);
        if (vt == SQLITE_TEXT && LooksLikeTimestamp(s)) s = Db2TimestampText(s);
        if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            int64_t n = sqlite3_value_int64(argv[1]);
            s = CutUtf8(s, n, false);
            if (static_cast<int64_t>(s.size()) < n) s.append(n - s.size(), ' ');
        }
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    });
}

void FnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            return sqlite3_result_null(ctx);
        case SQLITE_INTEGER:
            return sqlite3_result_int(ctx, 4);
        case SQLITE_FLOAT:
            return sqlite3_result_int(ctx, 8);
        default:
            return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    }
}

// Case-sensitive LIKE with % and _ (one character) and an optional escape character.
bool LikeMatch(const char* s, const char* p, char escape) {
    while (*p) {
        if (*p == escape && p[1]) {
            if (*s != p[1]) return false;
            ++s;
            p += 2;
            continue;
        }
        if (*p == '%') {
            while (*p == '%') ++p;
            if (!*p) return true;
            for (; *s; ++s)
                if (LikeMatch(s, p, escape)) return true;
            return false;
        }
        if (!*s) return false;
        if (*p == '_') {
            ++p;
            ++s;
            while ((static_cast<unsigned char>(*s) & 0xC0) == 0x80) ++s;
            continue;
        }
        if (*p != *s) return false;
        ++p;
        ++s;
    }
    return *s == '\0';
}

void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string s = ValueText(argv[0]), p = ValueText(argv[1]);
    char escape = argc > 2 && sqlite3_value_bytes(argv[2]) > 0 ? ValueText(argv[2])[0] : '\0';
    sqlite3_result_int(ctx, LikeMatch(s.c_str(), p.c_str(), escape ? escape : '\x01'));
}

void FnLocate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string needle = ValueText(argv[0]), hay = ValueText(argv[1]);
    int64_t start = argc > 2 ? std::max<int64_t>(1, sqlite3_value_int64(argv[2])) : 1;
    auto pos = hay.find(needle, start - 1);
    sqlite3_result_int64(ctx, pos == std::string::npos ? 0 : static_cast<int64_t>(pos) + 1);
}

void FnTruncate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    double d = sqlite3_value_double(argv[0]);
    int places = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    double f = std::pow(10.0, places);
    double r = std::trunc(d * f) / f;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0)
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    else
        sqlite3_result_double(ctx, r);
}

void FnPad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left, bool repeatOnly) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ValueText(argv[0]), out;
    if (repeatOnly) {
        for (int64_t i = 0, n = argc > 1 ? sqlite3_value_int64(argv[1]) : 0; i < n; ++i) out += s;
    } else {
        int64_t n = sqlite3_value_int64(argv[1]);
        std::string pad = argc > 2 ? ValueText(argv[2]) : " ";
        if (pad.empty()) pad = " ";
        std::string fill;
        while (static_cast<int64_t>(fill.size() + s.size()) < n) fill += pad;
        fill.resize(std::max<int64_t>(0, n - static_cast<int64_t>(s.size())));
        out = static_cast<int64_t>(s.size()) >= n ? s.substr(0, n) : left ? fill + s : s + fill;
    }
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void FnRepeat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    FnPad(ctx, argc, argv, false, true);
}
void FnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    FnPad(ctx, argc, argv, true, false);
}
void FnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    FnPad(ctx, argc, argv, false, false);
}

void FnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string s(std::max<int64_t>(0, sqlite3_value_int64(argv[0])), ' ');
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

struct TDateParts {
    int Y = 1, M = 1, D = 1, H = 0, Mi = 0, S = 0;
    std::string Fraction;
    bool HasDate = false;
};

TDateParts Parts(const std::string& text) {
    TDateParts p;
    if (text.size() >= 10 && text[4] == '-') {
        std::string ts = NormalizeTimestamp(text, 12);
        std::sscanf(ts.c_str(), "%d-%d-%d %d:%d:%d", &p.Y, &p.M, &p.D, &p.H, &p.Mi, &p.S);
        p.Fraction = ts.substr(20);
        p.HasDate = true;
    } else {
        std::string t = NormalizeTime(text);
        std::sscanf(t.c_str(), "%d:%d:%d", &p.H, &p.Mi, &p.S);
    }
    return p;
}

// English, as DB2's default locale names them.
const char* const DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        std::string part = ValueText(argv[0]);
        TDateParts p = Parts(ValueText(argv[1]));
        int64_t days = DaysFromCivil(p.Y, p.M, p.D);
        int dow = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 0 = Sunday
        int64_t result = 0;
        if (part == "YEAR")
            result = p.Y;
        else if (part == "MONTH")
            result = p.M;
        else if (part == "DAY")
            result = p.D;
        else if (part == "HOUR")
            result = p.H;
        else if (part == "MINUTE")
            result = p.Mi;
        else if (part == "SECOND")
            result = p.S;
        else if (part == "MICROSECOND")
            result = std::atoll((p.Fraction + "000000").substr(0, 6).c_str());
        else if (part == "DAYS")
            result = days - DaysFromCivil(1, 1, 1) + 1;
        else if (part == "DAYOFWEEK")
            result = dow + 1;
        else if (part == "DAYOFWEEK_ISO")
            result = dow == 0 ? 7 : dow;
        else if (part == "DAYOFYEAR")
            result = days - DaysFromCivil(p.Y, 1, 1) + 1;
        else if (part == "QUARTER")
            result = (p.M - 1) / 3 + 1;
        else if (part == "WEEK")
            result = (days - DaysFromCivil(p.Y, 1, 1) + ((DaysFromCivil(p.Y, 1, 1) + 4) % 7 + 7) % 7) / 7 + 1;
        else if (part == "DAYNAME")
            return sqlite3_result_text(ctx, DayNames[dow], -1, SQLITE_STATIC);
        else if (part == "MONTHNAME")
            return sqlite3_result_text(ctx, MonthNames[p.M - 1], -1, SQLITE_STATIC);
        sqlite3_result_int64(ctx, result);
    });
}

std::string Format(const TDateParts& p, bool withDate, bool withTime, const std::string& fraction) {
    char buf[64];
    std::string out;
    if (withDate) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.Y, p.M, p.D);
        out = buf;
    }
    if (withTime) {
        std::snprintf(buf, sizeof buf, "%s%02d:%02d:%02d", withDate ? " " : "", p.H, p.Mi, p.S);
        out += buf;
        if (!fraction.empty()) out += "." + fraction;
    }
    return out;
}

// Date/time arithmetic with a labeled duration (n YEARS, MONTHS, DAYS, HOURS, MINUTES, SECONDS,
// MICROSECONDS).
void FnAddTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        std::string text = ValueText(argv[0]);
        std::string unit = ValueText(argv[2]);
        int64_t n = sqlite3_value_int64(argv[1]);
        TDateParts p = Parts(text);
        bool isTimestamp = p.HasDate && text.size() > 10;
        bool isTime = !p.HasDate;
        if (unit == "YEARS" || unit == "MONTHS") {
            int64_t months = p.Y * 12LL + (p.M - 1) + (unit == "YEARS" ? n * 12 : n);
            p.Y = static_cast<int>(months / 12);
            p.M = static_cast<int>(months % 12) + 1;
            static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            int last = dim[p.M - 1] + (p.M == 2 && ((p.Y % 4 == 0 && p.Y % 100 != 0) || p.Y % 400 == 0));
            if (p.D > last) p.D = last;
        } else {
            int64_t micros = std::atoll((p.Fraction + "000000").substr(0, 6).c_str());
            int64_t total =
                (DaysFromCivil(p.Y, p.M, p.D) * 86400LL + p.H * 3600LL + p.Mi * 60LL + p.S) * 1000000LL +
                micros;
            int64_t factor = unit == "DAYS"      ? 86400000000LL
                             : unit == "HOURS"   ? 3600000000LL
                             : unit == "MINUTES" ? 60000000LL
                             : unit == "SECONDS" ? 1000000LL
                                                 : 1;
            total += n * factor;
            int64_t secs = total / 1000000 - (total % 1000000 < 0);
            micros = total - secs * 1000000;
            int64_t days = secs / 86400 - (secs % 86400 < 0);
            int64_t rest = secs - days * 86400;
            CivilFromDays(days, p.Y, p.M, p.D);
            p.H = static_cast<int>(rest / 3600);
            p.Mi = static_cast<int>(rest % 3600 / 60);
            p.S = static_cast<int>(rest % 60);
            if (!p.Fraction.empty()) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%06lld", static_cast<long long>(micros));
                p.Fraction = std::string(buf) + p.Fraction.substr(std::min<size_t>(6, p.Fraction.size()));
            }
        }
        if (p.Y < 1 || p.Y > 9999)
            throw TDb2Error("22008", -183,
                            "A datetime arithmetic operation or a datetime scalar function has a "
                            "result that is not within the valid range of dates.");
        std::string fraction =
            isTimestamp ? p.Fraction.substr(0, std::max<size_t>(0, text.size() > 20 ? text.size() - 20 : 0))
                        : "";
        std::string out = Format(p, !isTime, isTime || isTimestamp, fraction);
        sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
    });
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap);
}

[[noreturn]] void DateOutOfRange() {
    throw TDb2Error("22008", -183,
                    "A datetime arithmetic operation or a datetime scalar function has a result "
                    "that is not within the valid range of dates.");
}

// The date of p in the form of text: a date, or a timestamp with text's fraction digits.
std::string SameForm(TDateParts p, const std::string& text) {
    if (p.Y < 1 || p.Y > 9999) DateOutOfRange();
    bool timestamp = text.size() > 10;
    return Format(p, true, timestamp,
                  timestamp && text.size() > 20 ? p.Fraction.substr(0, text.size() - 20) : "");
}

// ADD_MONTHS(value, n), LAST_DAY(value), NEXT_DAY(value, day name): the kind of date function is the
// last argument.
void FnMonthDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        for (int i = 0; i + 1 < argc; ++i)
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        std::string text = ValueText(argv[0]);
        TDateParts p = Parts(text);
        std::string kind = ValueText(argv[argc - 1]);
        if (kind == "ADD_MONTHS") {
            bool lastDay = p.D == DaysInMonth(p.Y, p.M);
            int64_t months = p.Y * 12LL + (p.M - 1) + sqlite3_value_int64(argv[1]);
            if (months < 12 || months >= 120000) DateOutOfRange();
            p.Y = static_cast<int>(months / 12);
            p.M = static_cast<int>(months % 12) + 1;
            if (lastDay || p.D > DaysInMonth(p.Y, p.M)) p.D = DaysInMonth(p.Y, p.M);
        } else if (kind == "LAST_DAY") {
            p.D = DaysInMonth(p.Y, p.M);
        } else {
            static const char* const names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
            std::string name = Upper(ValueText(argv[1]));
            name.erase(0, name.find_first_not_of(' '));
            auto match = std::find_if(std::begin(names), std::end(names),
                                      [&](const char* n) { return name.rfind(n, 0) == 0; });
            if (match == std::end(names))
                throw TDb2Error("22546", -20165, "The value for a day of the week is not valid.");
            int64_t days = DaysFromCivil(p.Y, p.M, p.D);
            int dow = static_cast<int>(((days + 4) % 7 + 7) % 7);
            CivilFromDays(days + ((match - std::begin(names)) - dow + 6) % 7 + 1, p.Y, p.M, p.D);
        }
        std::string out = SameForm(p, text);
        sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
    });
}

int64_t FractionMicros(const TDateParts& p) {
    return std::atoll((p.Fraction + "000000").substr(0, 6).c_str());
}

// The time of day of p in microseconds.
int64_t DayMicros(const TDateParts& p) {
    return (p.H * 3600LL + p.Mi * 60LL + p.S) * 1000000LL + FractionMicros(p);
}

// A date or timestamp duration: later minus earlier field by field, each field borrowing from the next; a
// borrowed hour moves the earlier day on, a borrowed day counts the days of the earlier month.
struct TDuration {
    int Sign = 1;
    int64_t Years = 0, Months = 0, Days = 0, Hours = 0, Minutes = 0, Seconds = 0, Micros = 0;
};

TDuration Between(TDateParts a, TDateParts b) {
    TDuration d;
    auto key = [](const TDateParts& p) { return std::make_tuple(p.Y, p.M, p.D, DayMicros(p)); };
    if (key(a) < key(b)) std::swap(a, b), d.Sign = -1;
    auto field = [](int64_t diff, int64_t base, int& borrow) {
        diff -= borrow;
        borrow = diff < 0;
        return diff + borrow * base;
    };
    int borrow = 0;
    d.Micros = field(FractionMicros(a) - FractionMicros(b), 1000000, borrow);
    d.Seconds = field(a.S - b.S, 60, borrow);
    d.Minutes = field(a.Mi - b.Mi, 60, borrow);
    d.Hours = field(a.H - b.H, 24, borrow);
    b.D += borrow;
    d.Days = a.D - b.D;
    if (d.Days < 0) {
        d.Days += DaysInMonth(b.Y, b.M);
        if (++b.M > 12) b.M = 1, ++b.Y;
    }
    d.Months = a.M - b.M;
    if (d.Months < 0) d.Months += 12, ++b.Y;
    d.Years = a.Y - b.Y;
    return d;
}

bool AnyNull(int argc, sqlite3_value** argv) {
    return std::any_of(argv, argv + argc,
                       [](sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; });
}

// date - date: the date duration yyyymmdd between them, negative when the first is earlier.
void FnDateDifference(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
        TDuration d =
            Between(Parts(NormalizeDate(ValueText(argv[0]))), Parts(NormalizeDate(ValueText(argv[1]))));
        sqlite3_result_int64(ctx, d.Sign * (d.Years * 10000 + d.Months * 100 + d.Days));
    });
}

// timestamp - timestamp: the timestamp duration yyyymmddhhmmss.zzzzzz, as decimal text.
void FnTimestampDifference(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
        TDuration d = Between(Parts(ValueText(argv[0])), Parts(ValueText(argv[1])));
        int64_t whole =
            ((((d.Years * 100 + d.Months) * 100 + d.Days) * 100 + d.Hours) * 100 + d.Minutes) * 100 +
            d.Seconds;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s%lld.%06lld", d.Sign < 0 ? "-" : "", static_cast<long long>(whole),
                      static_cast<long long>(d.Micros));
        sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
    });
}

// MONTHS_BETWEEN: whole months when the days of month match or both are month ends, else the rest of
// days and time counted in 31-day months; 15 decimals, cut (not rounded) as DB2 does.
void FnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
        TDateParts a = Parts(NormalizeTimestamp(ValueText(argv[0]), 12));
        TDateParts b = Parts(NormalizeTimestamp(ValueText(argv[1]), 12));
        constexpr int64_t month = 31 * 86400000000LL;
        __int128 total = ((a.Y * 12LL + a.M) - (b.Y * 12LL + b.M)) * static_cast<__int128>(month);
        bool monthEnds = a.D == DaysInMonth(a.Y, a.M) && b.D == DaysInMonth(b.Y, b.M);
        if (a.D != b.D && !monthEnds) total += (a.D - b.D) * 86400000000LL + DayMicros(a) - DayMicros(b);
        constexpr int64_t scale = 1000000000000000LL;
        __int128 scaled = total * scale / month;
        __int128 magnitude = scaled < 0 ? -scaled : scaled;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%lld.%015lld", scaled < 0 ? "-" : "",
                      static_cast<long long>(magnitude / scale), static_cast<long long>(magnitude % scale));
        sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
    });
}

// TIMESTAMPDIFF(interval, duration text): the duration's fields sit at fixed places left of its decimal
// point (yyyymmddhhmmss); months count 30 days, years 365 days or 52 weeks.
void FnTimestampDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
        std::string original = ValueText(argv[1]), text = original;
        text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
        text.erase(std::min(text.find_last_not_of(' ') + 1, text.size()));
        int sign = 1;
        if (!text.empty() && (text[0] == '-' || text[0] == '+'))
            sign = text[0] == '-' ? -1 : 1, text.erase(0, 1);
        size_t point = std::min(text.find('.'), text.size());
        std::string whole = text.substr(0, point),
                    fraction = point < text.size() ? text.substr(point + 1) : "";
        auto digits = [](const std::string& s) {
            return s.find_first_not_of("0123456789") == std::string::npos;
        };
        if (whole.size() > 14 || fraction.size() > 6 || !digits(whole) || !digits(fraction) || text.empty())
            throw TDb2Error("22007", -180,
                            "The syntax of the string representation of a datetime value is "
                            "incorrect.  (\"" +
                                original + "\")");
        whole.insert(0, 14 - whole.size(), '0');
        auto at = [&](size_t pos, size_t n) { return std::atoll(whole.substr(pos, n).c_str()); };
        int64_t years = at(0, 4), months = at(4, 2), days = at(6, 2) + months * 30 + years * 365;
        int64_t hours = at(8, 2) + days * 24, minutes = at(10, 2) + hours * 60,
                seconds = at(12, 2) + minutes * 60;
        int64_t micros = std::atoll((fraction + "000000").substr(0, 6).c_str()) + seconds * 1000000;
        int64_t result = 0;
        switch (sqlite3_value_int64(argv[0])) {
            case 1:
                result = micros;
                break;
            case 2:
                result = seconds;
                break;
            case 4:
                result = minutes;
                break;
            case 8:
                result = hours;
                break;
            case 16:
                result = days;
                break;
            case 32:
                result = (at(6, 2) + months * 30) / 7 + years * 52;
                break;
            case 64:
                result = months + years * 12;
                break;
            case 128:
                result = (months + years * 12) / 3;
                break;
            case 256:
                result = years;
                break;
            default:
                throw TDb2Error("42815", -171,
                                "The data type, length or value of the argument for the parameter in "
                                "position \"1\" of routine \"TIMESTAMPDIFF\" is incorrect.");
        }
        if (result > std::numeric_limits<int32_t>::max()) ArithmeticOverflow();
        sqlite3_result_int64(ctx, sign * result);
    });
}

// The DATE and TIMESTAMP functions also take a day number (DATE(1) is 0001-01-01), 'yyyyddd' and
// 'yyyymmddhhmmss'; anything else converts as CAST does.
void FnDateTimeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        TDb2Type type = TypeArgs(argv);
        std::string text = ValueText(argv[0]);
        bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        TDateParts p;
        if (type.Kind == EDb2Kind::Date && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
            int64_t n = sqlite3_value_int64(argv[0]);
            if (n < 1 || n > 3652059) DateOutOfRange();
            CivilFromDays(DaysFromCivil(1, 1, 1) + n - 1, p.Y, p.M, p.D);
        } else if (type.Kind == EDb2Kind::Date && digits && text.size() == 7) {
            p.Y = std::atoi(text.substr(0, 4).c_str());
            int day = std::atoi(text.substr(4).c_str());
            if (p.Y < 1 || day < 1 || day > 365 + (DaysInMonth(p.Y, 2) == 29))
                throw TDb2Error("22008", -181,
                                "The string representation of a datetime value is out of range.");
            CivilFromDays(DaysFromCivil(p.Y, 1, 1) + day - 1, p.Y, p.M, p.D);
        } else if (type.Kind == EDb2Kind::Timestamp && digits && text.size() == 14) {
            text = text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) + " " +
                   text.substr(8, 2) + ":" + text.substr(10, 2) + ":" + text.substr(12, 2);
            std::string out = NormalizeTimestamp(text, 6);
            return sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
        } else {
            return AssignValue(ctx, argv[0], type, "", true);
        }
        std::string out = Format(p, true, false, "");
        sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
    });
}

// CHAR(date or time, ISO|USA|EUR|JIS|LOCAL); LOCAL is ISO's form.
void FnCharFormat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        std::string text = ValueText(argv[0]), format = ValueText(argv[1]), out;
        char buf[32];
        if (LooksLikeTimestamp(text)) {
            out = Db2TimestampText(text);
        } else if (text.size() == 10) {
            TDateParts p = Parts(NormalizeDate(text));
            const char* pattern = format == "USA"   ? "%3$02d/%4$02d/%2$04d"
                                  : format == "EUR" ? "%4$02d.%3$02d.%2$04d"
                                                    : "%2$04d-%3$02d-%4$02d";
            std::snprintf(buf, sizeof buf, pattern, 0, p.Y, p.M, p.D);
            out = buf;
        } else {
            TDateParts p = Parts(NormalizeTime(text));
            if (format == "USA")
                std::snprintf(buf, sizeof buf, "%02d:%02d %s", p.H % 12 == 0 ? 12 : p.H % 12, p.Mi,
                              p.H < 12 ? "AM" : "PM");
            else
                std::snprintf(buf, sizeof buf,
                              format == "JIS" || format == "LOCAL" ? "%02d:%02d:%02d" : "%02d.%02d.%02d", p.H,
                              p.Mi, p.S);
            out = buf;
        }
        sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
    });
}

[[noreturn]] void BadFormat(const std::string& text, const std::string& format) {
    throw TDb2Error("22007", -20448,
                    "\"" + text + "\" cannot be interpreted using format string \"" + format +
                        "\" for the TIMESTAMP_FORMAT function.");
}

void FnTimestampFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        std::string format = argc > 1 ? ValueText(argv[1]) : "YYYY-MM-DD HH24:MI:SS";
        int precision = argc > 2 ? sqlite3_value_int(argv[2]) : 6;
        std::string out = TimestampFormat(ValueText(argv[0]), format, precision);
        sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
    });
}

void FnVarcharFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        TDateParts p = Parts(ValueText(argv[0]));
        std::string format = argc > 1 ? ValueText(argv[1]) : "YYYY-MM-DD HH24:MI:SS";
        std::string out;
        char buf[32];
        for (size_t i = 0; i < format.size();) {
            std::string rest = Upper(format.substr(i));
            auto take = [&](const char* element, int value, int width) {
                if (rest.rfind(element, 0) != 0) return false;
                std::snprintf(buf, sizeof buf, "%0*d", width, value);
                out += buf;
                i += std::strlen(element);
                return true;
            };
            if (rest.rfind("FF", 0) == 0) {
                size_t j = i + 2;
                int n = 6;
                if (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
                    n = format[j++] - '0';
                    if (n == 1 && j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                        n = 10 + (format[j++] - '0');
                }
                std::string f = p.Fraction;
                f.resize(n, '0');
                out += f;
                i = j;
                continue;
            }
            if (take("YYYY", p.Y, 4) || take("HH24", p.H, 2) ||
                take("HH12", p.H % 12 == 0 ? 12 : p.H % 12, 2) || take("MM", p.M, 2) || take("DD", p.D, 2) ||
                take("MI", p.Mi, 2) || take("SS", p.S, 2) || take("HH", p.H % 12 == 0 ? 12 : p.H % 12, 2) ||
                take("YY", p.Y % 100, 2))
                continue;
            if (rest.rfind("AM", 0) == 0 || rest.rfind("PM", 0) == 0) {
                out += p.H < 12 ? "AM" : "PM";
                i += 2;
                continue;
            }
            out += format[i++];
        }
        sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
    });
}

// No decimal has more digits than this, so no result of decimal arithmetic has more integer digits.
constexpr int MaxDecimalPrecision = 31;

TDecimal DecimalOf(const std::string& text) {
    TDecimal d;
    if (!ParseDecimal(text.data(), text.size(), d)) {
        ParseNumber(text);  // 22018 when it is not a number at all
        Overflow();         // infinity
    }
    return d;
}

TDecimal DecimalOf(sqlite3_value* v) {
    return DecimalOf(NumberText(v));
}

// An operand or result of arithmetic as SQLite holds it: NULL, integer, double or (decimal) text.
struct TNumber {
    int Type = SQLITE_NULL;
    int64_t Int = 0;
    double Real = 0;
    std::string Text;

    std::string AsText() const {
        return Type == SQLITE_INTEGER ? std::to_string(Int) : Type == SQLITE_FLOAT ? DoubleText(Real) : Text;
    }
};

TNumber NumberOf(sqlite3_value* v) {
    TNumber n;
    n.Type = sqlite3_value_type(v);
    if (n.Type == SQLITE_INTEGER)
        n.Int = sqlite3_value_int64(v);
    else if (n.Type == SQLITE_FLOAT)
        n.Real = sqlite3_value_double(v);
    else if (n.Type != SQLITE_NULL)
        n.Type = SQLITE_TEXT, n.Text = ValueText(v);
    return n;
}

// An exact result: an integer when it is whole and fits, a double when its digits (at most 15) survive the
// round trip, else its text, so that comparisons with numbers keep working wherever a double would do.
TNumber NumberOf(const TDecimal& d) {
    if (static_cast<int>(d.Digits.size()) - d.Scale > MaxDecimalPrecision) ArithmeticOverflow();
    TNumber n;
    std::string text = d.Text();
    std::string fraction = d.Scale > 0 ? text.substr(text.size() - d.Scale) : "";
    if (fraction.find_first_not_of('0') == std::string::npos) {
        std::string whole = d.Scale > 0 ? text.substr(0, text.size() - d.Scale - 1) : text;
        if (auto i = ParseInteger(whole)) {
            n.Type = SQLITE_INTEGER;
            n.Int = *i;
            return n;
        }
    }
    size_t digits = d.Digits.size();
    while (digits > 0 && d.Digits[digits - 1] == '0' &&
           d.Scale - static_cast<int>(d.Digits.size() - digits) > 0)
        --digits;
    if (digits <= 15) {
        n.Type = SQLITE_FLOAT;
        n.Real = std::strtod(text.c_str(), nullptr);
        return n;
    }
    n.Type = SQLITE_TEXT;
    n.Text = text;
    return n;
}

void ResultNumber(sqlite3_context* ctx, const TNumber& n) {
    switch (n.Type) {
        case SQLITE_NULL:
            return sqlite3_result_null(ctx);
        case SQLITE_INTEGER:
            return sqlite3_result_int64(ctx, n.Int);
        case SQLITE_FLOAT:
            return sqlite3_result_double(ctx, n.Real);
        default:
            return ResultStored(ctx, n.Text);
    }
}

void ResultDecimal(sqlite3_context* ctx, const TDecimal& d) {
    ResultNumber(ctx, NumberOf(d));
}

enum class EArith { Add, Subtract, Multiply };

// + - * with DB2 types: integers stay integers (overflow is an error; `int32` when both operands are
// SMALLINT or INTEGER, whose result must fit an INTEGER); with a decimal (text) operand the result is
// exact, a double operand taking part with its 15 significant digits (decimal constants reach here as
// doubles); doubles and integers alone give a double.
// d rounded (half away from zero) or truncated to `places` fraction digits, negative places to the left of
// the point; the scale stays.
TDecimal RoundDecimal(TDecimal d, int64_t places, bool truncate) {
    int64_t drop = d.Scale - places;
    if (drop <= 0) return d;
    std::string digits =
        std::string(std::max<int64_t>(0, drop + 1 - static_cast<int64_t>(d.Digits.size())), '0') + d.Digits;
    size_t keep = digits.size() - static_cast<size_t>(drop);
    bool up = !truncate && digits[keep] >= '5';
    std::string head = digits.substr(0, keep);
    for (size_t i = head.size(); up && i-- > 0;) {
        up = head[i] == '9';
        head[i] = up ? '0' : head[i] + 1;
    }
    if (up) head.insert(0, "1");
    head.append(static_cast<size_t>(drop), '0');
    head.erase(0, std::min(head.find_first_not_of('0'), head.size()));
    d.Digits = head;
    if (d.Digits.empty()) d.Negative = false;
    return d;
}

// db2_round(value, places, truncate): exact ROUND and TRUNCATE of integers and decimals.
void FnRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        ResultDecimal(
            ctx, RoundDecimal(DecimalOf(argv[0]), sqlite3_value_int64(argv[1]), sqlite3_value_int(argv[2])));
    });
}

TNumber Arithmetic(const TNumber& a, const TNumber& b, EArith op, bool int32) {
    if (a.Type == SQLITE_NULL || b.Type == SQLITE_NULL) return {};
    TNumber r;
    if (a.Type == SQLITE_INTEGER && b.Type == SQLITE_INTEGER) {
        r.Type = SQLITE_INTEGER;
        bool overflow = op == EArith::Add        ? __builtin_add_overflow(a.Int, b.Int, &r.Int)
                        : op == EArith::Subtract ? __builtin_sub_overflow(a.Int, b.Int, &r.Int)
                                                 : __builtin_mul_overflow(a.Int, b.Int, &r.Int);
        if (overflow || (int32 && (r.Int < INT32_MIN || r.Int > INT32_MAX))) ArithmeticOverflow();
        return r;
    }
    if ((a.Type == SQLITE_FLOAT || b.Type == SQLITE_FLOAT) && a.Type != SQLITE_TEXT &&
        b.Type != SQLITE_TEXT) {
        double x = a.Type == SQLITE_FLOAT ? a.Real : static_cast<double>(a.Int);
        double y = b.Type == SQLITE_FLOAT ? b.Real : static_cast<double>(b.Int);
        r.Type = SQLITE_FLOAT;
        r.Real = op == EArith::Add ? x + y : op == EArith::Subtract ? x - y : x * y;
        if (!std::isfinite(r.Real)) ArithmeticOverflow();
        return r;
    }
    TDecimal x = DecimalOf(a.AsText()), y = DecimalOf(b.AsText());
    return NumberOf(op == EArith::Add        ? DecimalAdd(x, y)
                    : op == EArith::Subtract ? DecimalAdd(x, DecimalNegate(y))
                                             : DecimalMultiply(x, y));
}

// db2_add, db2_sub, db2_mul: a third argument of 32 says both operands are SMALLINT or INTEGER.
void Arithmetic(sqlite3_context* ctx, int argc, sqlite3_value** argv, EArith op) {
    Guard(ctx, [&] { ResultNumber(ctx, Arithmetic(NumberOf(argv[0]), NumberOf(argv[1]), op, argc > 2)); });
}

// A decimal text operand of a division read as a number, as SQLite's numeric affinity reads it.
TNumber Numeric(TNumber n) {
    if (n.Type != SQLITE_TEXT) return n;
    if (auto i = ParseInteger(n.Text))
        n.Type = SQLITE_INTEGER, n.Int = *i;
    else
        n.Type = SQLITE_FLOAT, n.Real = std::strtod(n.Text.c_str(), nullptr);
    return n;
}

// Division by zero is an error in DB2, not NULL.
[[noreturn]] void DivisionByZero() {
    throw TDb2Error("22012", -801, "Division by zero was attempted.");
}

// `int32` as for Arithmetic.
TNumber Divide(const TNumber& x, const TNumber& y, bool int32) {
    TNumber a = Numeric(x), b = Numeric(y), r;
    if (a.Type == SQLITE_NULL || b.Type == SQLITE_NULL) return r;
    if ((b.Type == SQLITE_INTEGER ? static_cast<double>(b.Int) : b.Real) == 0) DivisionByZero();
    if (a.Type == SQLITE_INTEGER && b.Type == SQLITE_INTEGER) {
        if ((a.Int == INT64_MIN || (int32 && a.Int == INT32_MIN)) && b.Int == -1) ArithmeticOverflow();
        r.Type = SQLITE_INTEGER;
        r.Int = a.Int / b.Int;
        return r;
    }
    r.Type = SQLITE_FLOAT;
    r.Real = (a.Type == SQLITE_INTEGER ? static_cast<double>(a.Int) : a.Real) /
             (b.Type == SQLITE_INTEGER ? static_cast<double>(b.Int) : b.Real);
    if (!std::isfinite(r.Real)) ArithmeticOverflow();
    return r;
}

void FnDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] { ResultNumber(ctx, Divide(NumberOf(argv[0]), NumberOf(argv[1]), argc > 2)); });
}

// Decimal division: the exact quotient with the result scale DB2 gives it.
TNumber DecimalQuotient(const TNumber& x, const TNumber& y, int scale) {
    if (x.Type == SQLITE_NULL || y.Type == SQLITE_NULL) return {};
    TDecimal a = DecimalOf(x.AsText()), b = DecimalOf(y.AsText());
    if (b.Digits.empty()) DivisionByZero();
    return NumberOf(DecimalDivide(a, b, scale));
}

// db2_decdiv(a, b, scale)
void FnDecimalDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        ResultNumber(ctx, DecimalQuotient(NumberOf(argv[0]), NumberOf(argv[1]), sqlite3_value_int(argv[2])));
    });
}

// db2_sum(a, op, b, op, c, ...): a long chain of + and - (or * and /) in one call, worked out from the left.
// Each operator is "+", "-", "*" or "/", followed by "i" when the step's operands are SMALLINT or INTEGER;
// a decimal division is "/d" and its result scale.
void FnSumChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        TNumber total = NumberOf(argv[0]);
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string op = ValueText(argv[i]);
            TNumber operand = NumberOf(argv[i + 1]);
            if (op.rfind("/d", 0) == 0) {
                total = DecimalQuotient(total, operand, std::stoi(op.substr(2)));
            } else if (op[0] == '/') {
                total = Divide(total, operand, op.size() > 1);
            } else {
                EArith step = op[0] == '-' ? EArith::Subtract : op[0] == '*' ? EArith::Multiply : EArith::Add;
                total = Arithmetic(total, operand, step, op.size() > 1);
            }
        }
        ResultNumber(ctx, total);
    });
}

// A call deep in a nest of calls, its arguments but one evaluated: the statement that applies the function
// and the arguments' values. "x REGEXP db2_call(...)" (regexp(call, x)) then applies it to x, so that a chain
// of such steps replaces nested calls, which SQLite's parser can take only a few dozen deep.
struct TPendingCall {
    std::string Sql;  // SELECT f(?1, ...): ?1 stands for x, ?2... for the arguments here
    std::vector<sqlite3_value*> Args;
    ~TPendingCall() {
        for (auto* v : Args) sqlite3_value_free(v);
    }
};

constexpr const char* PendingCallType = "db2_call";

// db2_call(sql, arguments...)
void FnCall(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto call = std::make_unique<TPendingCall>();
    call->Sql = ValueText(argv[0]);
    for (int i = 1; i < argc; ++i) {
        call->Args.push_back(sqlite3_value_dup(argv[i]));
        if (!call->Args.back()) return sqlite3_result_error_nomem(ctx);
    }
    sqlite3_result_pointer(ctx, call.release(), PendingCallType,
                           [](void* p) { delete static_cast<TPendingCall*>(p); });
}

// regexp(call, x): the pending call applied to x.
void FnApply(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* call = static_cast<TPendingCall*>(sqlite3_value_pointer(argv[0], PendingCallType));
    if (!call) return sqlite3_result_error(ctx, "REGEXP is not supported", -1);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* s = Session(ctx)->Calls.Get(db, call->Sql);
    if (!s) return sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    int params = sqlite3_bind_parameter_count(s);
    if (params >= 1) sqlite3_bind_value(s, 1, argv[1]);
    for (int i = 2; i <= params && i - 2 < static_cast<int>(call->Args.size()); ++i)
        sqlite3_bind_value(s, i, call->Args[i - 2]);
    if (sqlite3_step(s) == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(s, 0));
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void FnAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Arithmetic(ctx, argc, argv, EArith::Add);
}

void FnSubtract(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Arithmetic(ctx, argc, argv, EArith::Subtract);
}

void FnMultiply(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Arithmetic(ctx, argc, argv, EArith::Multiply);
}

// SUM and AVG that add decimals exactly: integers in an int64 until it overflows, decimal text and the
// overflow in an exact decimal, doubles apart (a double anywhere makes the result a double).
struct TExactSum {
    int64_t Integer = 0;
    TDecimal Exact;
    double Real = 0;
    int64_t Count = 0, Reals = 0;

    void Add(sqlite3_value* v, bool remove) {
        switch (sqlite3_value_type(v)) {
            case SQLITE_NULL:
                return;
            case SQLITE_INTEGER: {
                int64_t i = sqlite3_value_int64(v);
                if (remove ? __builtin_sub_overflow(Integer, i, &Integer)
                           : __builtin_add_overflow(Integer, i, &Integer)) {
                    TDecimal d = DecimalOf(v);
                    Exact = DecimalAdd(Exact, remove ? DecimalNegate(d) : d);
                }
                break;
            }
            case SQLITE_FLOAT:
                Real += remove ? -sqlite3_value_double(v) : sqlite3_value_double(v);
                Reals += remove ? -1 : 1;
                break;
            default: {
                TDecimal d = DecimalOf(v);
                Exact = DecimalAdd(Exact, remove ? DecimalNegate(d) : d);
            }
        }
        Count += remove ? -1 : 1;
    }
    TDecimal Total() const {
        TDecimal i;
        std::string text = std::to_string(Integer);
        ParseDecimal(text.data(), text.size(), i);
        return DecimalAdd(Exact, i);
    }
};

TExactSum* SumState(sqlite3_context* ctx, bool create) {
    auto slot = static_cast<TExactSum**>(sqlite3_aggregate_context(ctx, create ? sizeof(TExactSum*) : 0));
    if (!slot) return nullptr;
    if (!*slot && create) *slot = new TExactSum;
    return *slot;
}

void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] { SumState(ctx, true)->Add(argv[0], false); });
}

void SumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] { SumState(ctx, true)->Add(argv[0], true); });
}

void SumResult(sqlite3_context* ctx, bool average) {
    TExactSum* s = SumState(ctx, false);
    if (!s || s->Count == 0) return sqlite3_result_null(ctx);
    TDecimal total = s->Total();
    if (s->Reals > 0 || average) {
        double sum = std::strtod(total.Text().c_str(), nullptr) + s->Real;
        return sqlite3_result_double(ctx, average ? sum / static_cast<double>(s->Count) : sum);
    }
    ResultDecimal(ctx, total);
}

void SumValue(sqlite3_context* ctx) {
    Guard(ctx, [&] { SumResult(ctx, false); });
}

void AvgValue(sqlite3_context* ctx) {
    Guard(ctx, [&] { SumResult(ctx, true); });
}

template <void (*Value)(sqlite3_context*)>
void SumFinal(sqlite3_context* ctx) {
    Value(ctx);
    delete SumState(ctx, false);
}

int CollateDecimal(void*, int aSize, const void* a, int bSize, const void* b) {
    return CompareDecimalText(static_cast<const char*>(a), aSize, static_cast<const char*>(b), bSize);
}

void FnRaise(sqlite3_context* ctx, int, sqlite3_value** argv) {
    FailFunction(ctx, TDb2Error(ValueText(argv[0]), sqlite3_value_int(argv[1]), ValueText(argv[2])));
}

// Records a view's columns in the catalog, typed as the engine describes the view's result.
void FnRecordView(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Guard(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        std::string schema = ValueText(argv[0]), name = ValueText(argv[1]);
        TDb2Catalog catalog(db);
        auto columns = catalog.ResultColumns("SELECT * FROM " + SqlIdent(schema + "." + name));
        for (size_t i = 0; i < columns.size(); ++i) {
            const TDb2Type& type = columns[i].Type;
            ExecSql(db, "INSERT INTO db2_columns VALUES (" + SqlQuote(schema) + ", " + SqlQuote(name) + ", " +
                            SqlQuote(columns[i].Name) + ", " + std::to_string(i) + ", " +
                            SqlQuote(type.TypeName()) + ", " + std::to_string(type.CatalogLength()) + ", " +
                            std::to_string(type.CatalogScale()) + ", " + (type.IsBitData() ? "1" : "0") +
                            ", 'Y', NULL, NULL, ' ', 0)");
        }
        sqlite3_result_null(ctx);
    });
}

}  // namespace

std::string TimestampFormat(const std::string& text, const std::string& format, int precision) {
    int y = 1, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    std::string fraction;
    int ampm = 0;  // 1 = AM, 2 = PM
    bool hour12 = false;
    size_t ti = 0;
    auto number = [&](int maxDigits) {
        int value = 0, n = 0;
        while (ti < text.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[ti]))) {
            value = value * 10 + (text[ti++] - '0');
            ++n;
        }
        if (n == 0) BadFormat(text, format);
        return value;
    };
    // The index of the name in the text (full, or its first three letters when abbreviated), any case.
    auto name = [&](const char* const* names, int count, bool abbreviated) {
        std::string upper = Upper(text.substr(ti));
        for (int i = 0; i < count; ++i) {
            std::string wanted = Upper(names[i]).substr(0, abbreviated ? 3 : std::string::npos);
            if (upper.rfind(wanted, 0) != 0) continue;
            ti += wanted.size();
            return i;
        }
        BadFormat(text, format);
    };
    for (size_t fi = 0; fi < format.size();) {
        std::string rest = Upper(format.substr(fi));
        if (rest.rfind("YYYY", 0) == 0) {
            y = number(4);
            fi += 4;
        } else if (rest.rfind("MONTH", 0) == 0) {
            mo = name(MonthNames, 12, false) + 1;
            fi += 5;
        } else if (rest.rfind("MON", 0) == 0) {
            mo = name(MonthNames, 12, true) + 1;
            fi += 3;
        }
        // Day names are read and passed over: the date comes from its other elements.
        else if (rest.rfind("DAY", 0) == 0) {
            name(DayNames, 7, false);
            fi += 3;
        } else if (rest.rfind("DY", 0) == 0) {
            name(DayNames, 7, true);
            fi += 2;
        } else if (rest.rfind("HH24", 0) == 0) {
            h = number(2);
            fi += 4;
        } else if (rest.rfind("HH12", 0) == 0) {
            h = number(2);
            hour12 = true;
            fi += 4;
        } else if (rest.rfind("HH", 0) == 0) {
            h = number(2);
            hour12 = true;
            fi += 2;
        } else if (rest.rfind("MM", 0) == 0) {
            mo = number(2);
            fi += 2;
        } else if (rest.rfind("DD", 0) == 0) {
            d = number(2);
            fi += 2;
        } else if (rest.rfind("MI", 0) == 0) {
            mi = number(2);
            fi += 2;
        } else if (rest.rfind("SS", 0) == 0) {
            s = number(2);
            fi += 2;
        } else if (rest.rfind("YY", 0) == 0) {
            y = 2000 + number(2);
            fi += 2;
        } else if (rest.rfind("FF", 0) == 0) {
            fi += 2;
            int n = 6;
            if (fi < format.size() && std::isdigit(static_cast<unsigned char>(format[fi]))) {
                n = format[fi++] - '0';
                if (n == 1 && fi < format.size() && std::isdigit(static_cast<unsigned char>(format[fi])))
                    n = 10 + (format[fi++] - '0');
            }
            if (n < 1 || n > 12) BadFormat(text, format);
            while (ti < text.size() && static_cast<int>(fraction.size()) < n &&
                   std::isdigit(static_cast<unsigned char>(text[ti])))
                fraction += text[ti++];
            if (fraction.empty()) BadFormat(text, format);
        } else if (rest.rfind("AM", 0) == 0 || rest.rfind("PM", 0) == 0) {
            std::string word = Upper(text.substr(ti, 2));
            if (word == "AM")
                ampm = 1;
            else if (word == "PM")
                ampm = 2;
            else
                BadFormat(text, format);
            ti += 2;
            fi += 2;
        } else {
            // Separators match any separator in the text.
            char f = format[fi++];
            if (std::isalnum(static_cast<unsigned char>(f))) BadFormat(text, format);
            if (ti >= text.size() || std::isalnum(static_cast<unsigned char>(text[ti])))
                BadFormat(text, format);
            ++ti;
        }
    }
    while (ti < text.size() && text[ti] == ' ') ++ti;
    if (ti != text.size()) BadFormat(text, format);
    if (hour12 || ampm) {
        if (h < 1 || h > 12) BadFormat(text, format);
        if (ampm == 2 && h < 12) h += 12;
        if (ampm == 1 && h == 12) h = 0;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    std::string out = buf;
    if (precision > 0) {
        fraction.resize(precision, '0');
        out += "." + fraction;
    }
    // Validates ranges (month 13, 31 February, hour 25).
    return NormalizeTimestamp(out, precision);
}

TCallStatements::~TCallStatements() {
    for (auto& [sql, s] : FStatements) sqlite3_finalize(s);
}

sqlite3_stmt* TCallStatements::Get(sqlite3* db, const std::string& sql) {
    auto it = FStatements.find(sql);
    if (it != FStatements.end()) return it->second;
    // Bounded: each text comes from a statement's translation.
    if (FStatements.size() >= 256) {
        for (auto& [text, s] : FStatements) sqlite3_finalize(s);
        FStatements.clear();
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        return nullptr;
    // A step only computes a value.
    if (!sqlite3_stmt_readonly(s)) {
        sqlite3_finalize(s);
        return nullptr;
    }
    FStatements[sql] = s;
    return s;
}

std::string ValueText(sqlite3_value* v) {
    auto p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)) : std::string();
}

std::string ValueBytes(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) return ValueText(v);
    auto p = static_cast<const char*>(sqlite3_value_blob(v));
    return p ? std::string(p, sqlite3_value_bytes(v)) : std::string();
}

void FailFunction(sqlite3_context* ctx, const TDb2Error& e) {
    // The message already carries the SQLnnnnN prefix and the SQLSTATE: only the text between goes on.
    std::string msg = e.what();
    auto first = msg.find("  ");
    auto last = msg.rfind("  SQLSTATE=");
    if (first != std::string::npos && last != std::string::npos && last > first)
        msg = msg.substr(first + 2, last - first - 2);
    std::string text = EncodeDb2Error(e.SqlState(), e.SqlCode(), msg);
    sqlite3_result_error(ctx, text.c_str(), -1);
}

void RegisterDb2Functions(sqlite3* db, TDb2Session* session) {
    struct TFn {
        const char* Name;
        int Args;
        void (*Fn)(sqlite3_context*, int, sqlite3_value**);
        bool Deterministic;
    };
    static const TFn functions[] = {
        {"db2_assign", 5, FnAssign, true},
        {"db2_convert", 4, FnConvert, true},
        {"db2_nextval", 3, FnNextVal, false},
        {"db2_identity_val_local", 0, FnIdentityValLocal, false},
        {"db2_sequence_next", 2, FnSequenceNext, false},
        {"db2_sequence_previous", 2, FnSequencePrevious, false},
        {"db2_register", 1, FnRegister, false},
        {"db2_now", 1, FnNow, false},
        {"db2_char", 1, FnChar, true},
        {"db2_char", 2, FnChar, true},
        {"db2_length", 1, FnLength, true},
        {"db2_like", 2, FnLike, true},
        {"db2_like", 3, FnLike, true},
        {"db2_locate", 2, FnLocate, true},
        {"db2_locate", 3, FnLocate, true},
        {"db2_truncate", 1, FnTruncate, true},
        {"db2_truncate", 2, FnTruncate, true},
        {"db2_repeat", 2, FnRepeat, true},
        {"db2_space", 1, FnSpace, true},
        {"db2_lpad", 2, FnLpad, true},
        {"db2_lpad", 3, FnLpad, true},
        {"db2_rpad", 2, FnRpad, true},
        {"db2_rpad", 3, FnRpad, true},
        {"db2_datepart", 2, FnDatePart, true},
        {"db2_addtime", 3, FnAddTime, true},
        {"db2_timestamp_format", 1, FnTimestampFormat, true},
        {"db2_timestamp_format", 2, FnTimestampFormat, true},
        {"db2_timestamp_format", 3, FnTimestampFormat, true},
        {"db2_varchar_format", 1, FnVarcharFormat, true},
        {"db2_varchar_format", 2, FnVarcharFormat, true},
        {"db2_raise", 3, FnRaise, false},
        {"db2_div", 2, FnDiv, true},
        {"db2_add", 2, FnAdd, true},
        {"db2_sub", 2, FnSubtract, true},
        {"db2_mul", 2, FnMultiply, true},
        {"db2_add", 3, FnAdd, true},
        {"db2_sub", 3, FnSubtract, true},
        {"db2_mul", 3, FnMultiply, true},
        {"db2_div", 3, FnDiv, true},
        {"db2_decdiv", 3, FnDecimalDiv, true},
        {"db2_sum", -1, FnSumChain, true},
        {"db2_record_view", 2, FnRecordView, false},
        {"db2_call", -1, FnCall, true},
        {"regexp", 2, FnApply, true},
        {"db2_month_date", 2, FnMonthDate, true},
        {"db2_month_date", 3, FnMonthDate, true},
        {"db2_date_diff", 2, FnDateDifference, true},
        {"db2_datetime", 4, FnDateTimeFunction, true},
        {"db2_char_format", 2, FnCharFormat, true},
        {"db2_round", 3, FnRound, true},
        {"db2_timestamp_diff", 2, FnTimestampDifference, true},
        {"db2_months_between", 2, FnMonthsBetween, true},
        {"db2_timestampdiff", 2, FnTimestampDiff, true},
    };
    for (const auto& f : functions)
        sqlite3_create_function_v2(db, f.Name, f.Args,
                                   SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0), session, f.Fn,
                                   nullptr, nullptr, nullptr);
    sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SumStep,
                                   SumFinal<SumValue>, SumValue, SumInverse, nullptr);
    sqlite3_create_window_function(db, "avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SumStep,
                                   SumFinal<AvgValue>, AvgValue, SumInverse, nullptr);
    sqlite3_create_collation(db, "DB2DECIMAL", SQLITE_UTF8, nullptr, CollateDecimal);
    RegisterDb2StringFunctions(db);
    RegisterDb2ListAgg(db);
}
