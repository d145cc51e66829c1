#pragma once
// An owned CLI handle, freed with the function table of the library that made it.
#include <mutex>

#include "platform/db2cli/UDB2CliApi.h"

// What a session shares with its statements and cursors. Alive turns false when the session
// disconnects, which frees every statement handle of the connection.
struct TDB2CliLink {
    const TDB2CliApi* Api = nullptr;
    bool UseUnicode = false;
    bool Alive = true;
    // The statement inside SQLExecute or SQLFetch now, for a cancel from another thread.
    std::mutex RunningLock;
    SQLHANDLE Running = SQL_NULL_HANDLE;
};

// Marks a statement as running for the life of one execute or fetch call.
class TDB2CliRunning {
  public:
    TDB2CliRunning(TDB2CliLink& link, SQLHANDLE stmt) : FLink(link) { Set(stmt); }
    ~TDB2CliRunning() { Set(SQL_NULL_HANDLE); }
    TDB2CliRunning(const TDB2CliRunning&) = delete;
    TDB2CliRunning& operator=(const TDB2CliRunning&) = delete;

  private:
    void Set(SQLHANDLE stmt) {
        std::lock_guard lock(FLink.RunningLock);
        FLink.Running = stmt;
    }
    TDB2CliLink& FLink;
};

class TDB2CliHandle {
  public:
    TDB2CliHandle() = default;
    TDB2CliHandle(const TDB2CliApi* api, SQLSMALLINT type, SQLHANDLE handle)
        : FApi(api), FType(type), FHandle(handle) {}
    ~TDB2CliHandle() { Reset(); }
    TDB2CliHandle(TDB2CliHandle&& other) noexcept { *this = std::move(other); }
    TDB2CliHandle& operator=(TDB2CliHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            FApi = other.FApi;
            FType = other.FType;
            FHandle = other.FHandle;
            other.FHandle = SQL_NULL_HANDLE;
        }
        return *this;
    }

    SQLHANDLE Get() const { return FHandle; }
    // Forgets a handle the driver has already freed.
    void Release() { FHandle = SQL_NULL_HANDLE; }
    SQLSMALLINT Type() const { return FType; }
    void Reset() {
        if (FHandle != SQL_NULL_HANDLE) FApi->SQLFreeHandle(FType, FHandle);
        FHandle = SQL_NULL_HANDLE;
    }

  private:
    const TDB2CliApi* FApi = nullptr;
    SQLSMALLINT FType = 0;
    SQLHANDLE FHandle = SQL_NULL_HANDLE;
};
