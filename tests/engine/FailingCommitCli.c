/* A DB2 CLI library for tests: the embedded engine, except that every commit fails while
   MG_TEST_FAIL_COMMIT is set. Every other function is the engine's own (its dependency). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sql.h>

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completion) {
    typedef SQLRETURN (*TEndTran)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT);
    static TEndTran real;
    if (!real) real = (TEndTran)dlsym(RTLD_NEXT, "SQLEndTran");
    if (completion == SQL_COMMIT && getenv("MG_TEST_FAIL_COMMIT")) return SQL_ERROR;
    return real(handleType, handle, completion);
}
