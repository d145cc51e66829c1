/* A DB2 CLI library for tests: the embedded engine, except that commits fail while
   MG_TEST_FAIL_COMMIT is set. Its value is "K" or "K <tag>": the first K commits since the value
   last changed go through, every later one fails. Every other function is the engine's own (its
   dependency). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sql.h>

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completion) {
    typedef SQLRETURN (*TEndTran)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT);
    static TEndTran real;
    static char seen[64];
    static long commits;
    if (!real) real = (TEndTran)dlsym(RTLD_NEXT, "SQLEndTran");
    const char* fail = getenv("MG_TEST_FAIL_COMMIT");
    if (completion == SQL_COMMIT && fail) {
        if (strncmp(seen, fail, sizeof seen - 1) != 0) {
            strncpy(seen, fail, sizeof seen - 1);
            commits = 0;
        }
        if (commits++ >= atol(fail)) return SQL_ERROR;
    }
    return real(handleType, handle, completion);
}
