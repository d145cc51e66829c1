#include "UDb2StatementCache.h"

void TDb2StatementCache::Sync(int64_t schemaVersion) {
    if (schemaVersion == FSchemaVersion) return;
    Clear();
    FSchemaVersion = schemaVersion;
}

std::optional<TCachedStatement> TDb2StatementCache::Take(const std::string& key, int64_t schemaVersion) {
    Sync(schemaVersion);
    auto found = FIndex.find(key);
    if (found == FIndex.end()) return std::nullopt;
    TCachedStatement entry = std::move(found->second->second);
    FEntries.erase(found->second);
    FIndex.erase(found);
    return entry;
}

void TDb2StatementCache::Put(const std::string& key, TCachedStatement entry, int64_t schemaVersion) {
    if (schemaVersion != FSchemaVersion || FIndex.count(key)) {
        sqlite3_finalize(entry.Query);
        return;
    }
    FEntries.emplace_front(key, std::move(entry));
    FIndex[key] = FEntries.begin();
    if (FEntries.size() <= FCapacity) return;
    sqlite3_finalize(FEntries.back().second.Query);
    FIndex.erase(FEntries.back().first);
    FEntries.pop_back();
}

void TDb2StatementCache::Clear() {
    for (auto& entry : FEntries) sqlite3_finalize(entry.second.Query);
    FEntries.clear();
    FIndex.clear();
}
