#pragma once
// An owned CLI handle, freed with the function table of the library that made it.
#include "platform/db2cli/UDB2CliApi.h"

class TDB2CliHandle {
public:
    TDB2CliHandle() = default;
    TDB2CliHandle(const TDB2CliApi* api, SQLSMALLINT type, SQLHANDLE handle) : FApi(api), FType(type), FHandle(handle) {}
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
