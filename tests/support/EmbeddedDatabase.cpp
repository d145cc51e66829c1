#include "EmbeddedDatabase.h"

#include <dlfcn.h>

#include <stdexcept>

#include "platform/db2embed/Db2Embed.h"

namespace {

template <typename F>
F Function(void* library, const char* name) {
    void* address = ::dlsym(library, name);
    if (!address) throw std::runtime_error(std::string("libdb2embed.so has no ") + name);
    return reinterpret_cast<F>(address);
}

SQLCHAR* Text(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

}  // namespace

void CreateEmbeddedDatabase(const std::string& alias, const std::string& user, const std::string& password) {
    // Loaded once and kept, as the product keeps it.
    static void* library = ::dlopen(MG_BIN_DIR "/libdb2embed.so", RTLD_NOW);
    if (!library) throw std::runtime_error(std::string("Cannot load libdb2embed.so: ") + ::dlerror());
    auto allocHandle = Function<decltype(&::SQLAllocHandle)>(library, "SQLAllocHandle");
    auto freeHandle = Function<decltype(&::SQLFreeHandle)>(library, "SQLFreeHandle");
    auto setConnectAttr = Function<decltype(&::SQLSetConnectAttr)>(library, "SQLSetConnectAttr");
    auto connect = Function<decltype(&::SQLConnect)>(library, "SQLConnect");
    auto disconnect = Function<decltype(&::SQLDisconnect)>(library, "SQLDisconnect");
    auto diagRec = Function<decltype(&::SQLGetDiagRec)>(library, "SQLGetDiagRec");

    SQLHANDLE env = SQL_NULL_HANDLE, dbc = SQL_NULL_HANDLE;
    allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    allocHandle(SQL_HANDLE_DBC, env, &dbc);
    setConnectAttr(dbc, SQL_ATTR_CREATE_DATABASE, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
    SQLRETURN rc = connect(dbc, Text(alias), SQL_NTS, Text(user), SQL_NTS, Text(password), SQL_NTS);
    std::string error;
    if (rc == SQL_ERROR) {
        SQLCHAR state[6], message[1024];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        diagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, message, sizeof message, &length);
        error = reinterpret_cast<char*>(message);
    } else {
        disconnect(dbc);
    }
    freeHandle(SQL_HANDLE_DBC, dbc);
    freeHandle(SQL_HANDLE_ENV, env);
    if (!error.empty()) throw std::runtime_error("Cannot create database " + alias + ": " + error);
}
