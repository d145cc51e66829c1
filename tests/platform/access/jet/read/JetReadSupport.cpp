#include "JetReadSupport.h"

#include <cstdio>

#include "platform/access/jet/UJetReader.h"

std::string FixturePassword(const std::string& relative) {
    return relative == "password/V2000_with-password.mdb" ? "password" : "";
}

std::string FieldText(const TJetField& v) {
    char text[64];
    switch (v.Kind) {
        case TJetValueKind::Null: return "<NULL>";
        case TJetValueKind::Boolean:
        case TJetValueKind::Integer: return std::to_string(v.Int);
        case TJetValueKind::Double: std::snprintf(text, sizeof text, "%.17g", v.Dbl); return text;
        case TJetValueKind::DateTime: {
            const TJetDateTime& d = v.Date;
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09d", d.Year, d.Month, d.Day, d.Hour,
                          d.Minute, d.Second, d.Nanosecond);
            return text;
        }
        case TJetValueKind::Bytes: {
            std::string hex;
            for (unsigned char c : v.Data) {
                std::snprintf(text, sizeof text, "%02X", c);
                hex += text;
            }
            return hex;
        }
        case TJetValueKind::Decimal:
        case TJetValueKind::Text: return v.Data;
    }
    return "";
}

std::map<std::string, TTableRows> ReadAllTables(const std::string& file, const std::string& password) {
    auto reader = TJetReader::Open(file, password);
    std::map<std::string, TTableRows> tables;
    for (const std::string& name : reader->TableNames()) {
        auto rows = reader->OpenTable(name);
        std::vector<TJetField> row;
        TTableRows& out = tables[name];
        while (rows->Next(row)) {
            std::vector<std::string> texts;
            for (const TJetField& f : row) texts.push_back(FieldText(f));
            out.push_back(std::move(texts));
        }
    }
    return tables;
}
