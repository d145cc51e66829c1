#include "JetReadSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "TestSupport.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UTextUtil.h"

std::vector<std::string> ReadableFixtures() {
    std::vector<std::string> files;
    const std::filesystem::path root = FixturePath("access");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        const std::string extension = entry.path().extension().string();
        if ((extension == ".mdb" || extension == ".accdb") && !StartsWith(relative, "encryption/"))
            files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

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
