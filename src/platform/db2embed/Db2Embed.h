#pragma once
// libdb2embed.so: an embedded DB2-compatible database engine on SQLite that exports the DB2 CLI API
// (the ODBC 3 C functions with DB2 CLI behaviour). Callers load it with dlopen and use unixODBC's
// sql.h/sqlext.h for types and constants, plus the DB2 CLI type codes below.
//
// Supported:
//  - Handles (environment, connection, statement), SQLConnect / SQLDriverConnect (DATABASE, UID, PWD;
//    HOSTNAME, PORT, PROTOCOL accepted and ignored), autocommit on/off, SQLEndTran.
//  - A database alias names a file under $DB2EMBED_HOME (default $XDG_DATA_HOME/db2embed); a name with a
//    '/' is a path. Connecting to a missing database fails with SQL1013N; a database is created only by
//    a connect with SQL_ATTR_CREATE_DATABASE on (SQL1005N when it exists, SQL30082N reason 3 without
//    a password), owned by that user with a salted password hash; later connects must give the owner
//    and the password (else SQL30082N).
//  - SQLExecDirect, SQLPrepare/SQLExecute with '?' markers, SQLBindParameter (char, wide char, integers,
//    double, float, binary, date/time/timestamp structs, NULL by indicator), SQLNumParams,
//    SQLDescribeParam (the column a marker is assigned to or the type it is cast to), SQLNumResultCols,
//    SQLDescribeCol, SQLColAttribute, SQLBindCol, SQLFetch, SQLGetData (chunked long
//    values with 01004), SQLRowCount, SQLFreeStmt, SQLCloseCursor, SQLGetDiagRec/SQLGetDiagField,
//    SQLGetInfo, SQLTables, SQLColumns, SQLStatistics, SQLSpecialColumns, SQLPrimaryKeys,
//    SQLForeignKeys.
//    A searched UPDATE/DELETE/MERGE that changes no row returns SQL_NO_DATA.
//  - DB2 SQL: CREATE/DROP TABLE, ALTER TABLE ADD COLUMN / PRIMARY KEY / UNIQUE, CREATE [UNIQUE] INDEX,
//    DROP INDEX, CREATE/DROP SCHEMA, CREATE/DROP VIEW,
//    SET [CURRENT] SCHEMA, SET CURRENT LOCK TIMEOUT, TRUNCATE ... IMMEDIATE, INSERT (VALUES, multi-row,
//    SELECT), UPDATE, DELETE, MERGE ... USING (VALUES ...) AS x (cols), SELECT (joins, subqueries, GROUP BY,
//    HAVING, ORDER BY, FETCH FIRST n ROWS ONLY, ROW_NUMBER/RANK ... OVER), VALUES, COMMIT, ROLLBACK, special
//    registers, labeled durations and common scalar functions including TIMESTAMP_FORMAT and VARCHAR_FORMAT;
//    foreign keys (SQL0530N-SQL0532N naming the key), COMMENT ON TABLE/COLUMN;
//    catalog views SYSCAT.TABLES/COLUMNS/INDEXES/INDEXCOLUSE/SCHEMATA/REFERENCES/KEYCOLUSE/TABCONST,
//    SYSIBM.SYSSCHEMATA, SYSIBM.SYSDUMMY1, SYSIBM.SYSVERSIONS. Statement attribute SQL_ATTR_MAX_ROWS.
//  - Array input (SQL_ATTR_PARAMSET_SIZE up to 32767, bound by column or by row, SQL_ATTR_PARAM_STATUS_PTR,
//    SQL_ATTR_PARAMS_PROCESSED_PTR) as DB2 runs it without atomicity: each set on its own, a failed set
//    reported by its status and diagnostics whose SQL_DIAG_ROW_NUMBER is its number; SQL_SUCCESS_WITH_INFO
//    when some sets failed, SQL_ERROR when all did; a lost unit of work (SQLSTATE class 40) ends the array.
//    Block fetch (SQL_ATTR_ROW_ARRAY_SIZE into bound columns, SQL_ATTR_ROWS_FETCHED_PTR,
//    SQL_ATTR_ROW_STATUS_PTR); SQLGetData only with one row per fetch.
//  - DECIMAL values are stored as their exact text at the column's scale in columns collated DB2DECIMAL
//    (numeric order: '1.50' equals '1.5'), so keys, ordering, grouping and joins are numeric; + - * with a
//    decimal operand and SUM are exact (their results travel as integers or doubles while at most 15
//    significant digits, as text beyond).
//  - Limits: names that differ only in letter case cannot both exist (SQLite compares names without
//    case; such a name is refused with 42710). Division and AVG of decimals are doubles. A computed decimal
//    of more than 15 significant digits compares exactly in comparisons, BETWEEN and IN lists, but not
//    inside a subquery's result (text and numbers never compare equal in SQLite); a decimal compared with
//    an INTEGER or DOUBLE column compares as a double.
//  - Assignment typing and errors as DB2 reports them (SQLSTATE, SQLCODE, "SQLnnnnN ... SQLSTATE=xxxxx").
#include <sql.h>
#include <sqlext.h>

// DB2 CLI SQL type codes that ODBC's headers do not define.
#ifndef SQL_GRAPHIC
#define SQL_GRAPHIC (-95)
#define SQL_VARGRAPHIC (-96)
#define SQL_LONGVARGRAPHIC (-97)
#define SQL_BLOB (-98)
#define SQL_CLOB (-99)
#define SQL_DBCLOB (-350)
#define SQL_DECFLOAT (-360)
#define SQL_BOOLEAN 16
#endif

// DB2 CLI connection attribute: the CURRENT SCHEMA special register.
#ifndef SQL_ATTR_CURRENT_SCHEMA
#define SQL_ATTR_CURRENT_SCHEMA 1254
#endif

// The engine's own connection attribute: SQL_TRUE makes the next connect create the database.
#define SQL_ATTR_CREATE_DATABASE (SQL_DRIVER_CONN_ATTR_BASE + 0x100)
