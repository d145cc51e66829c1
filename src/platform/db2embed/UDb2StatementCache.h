#pragma once
// Translated and prepared statements of one connection, reused by their text (an INSERT of literal values
// by its shape, see LiftInsertLiterals): bounded, the least recently used dropped first, and emptied when
// the schema changes, as a translation reads the catalog.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include <sqlite3.h>

#include "UDb2Sql.h"

struct TCachedStatement {
    TTranslation Tr;
    sqlite3_stmt* Query = nullptr;  // owned by whoever holds the entry
};

class TDb2StatementCache {
  public:
    explicit TDb2StatementCache(size_t capacity = 64) : FCapacity(capacity) {}
    ~TDb2StatementCache() { Clear(); }
    TDb2StatementCache(const TDb2StatementCache&) = delete;
    TDb2StatementCache& operator=(const TDb2StatementCache&) = delete;

    // Takes the entry out (a statement in use is never shared); nothing when absent or the schema changed.
    std::optional<TCachedStatement> Take(const std::string& key, int64_t schemaVersion);
    // Hands an entry (back) in; it is finalized instead when the schema changed since or the key is taken.
    void Put(const std::string& key, TCachedStatement entry, int64_t schemaVersion);
    void Clear();

  private:
    void Sync(int64_t schemaVersion);
    size_t FCapacity;
    int64_t FSchemaVersion = -1;
    std::list<std::pair<std::string, TCachedStatement>> FEntries;  // most recently used first
    std::unordered_map<std::string, decltype(FEntries)::iterator> FIndex;
};
