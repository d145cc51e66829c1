#include "UDb2CatalogViews.h"

#include "UDb2Catalog.h"

namespace {

// Statistics are never collected: DB2 shows -1 for each figure until RUNSTATS has run.
const char* const CatalogViewsSql = R"SQL(
CREATE TABLE IF NOT EXISTS db2_remarks(tabschema TEXT, tabname TEXT, colname TEXT, remarks TEXT,
  PRIMARY KEY(tabschema, tabname, colname));
DROP VIEW IF EXISTS "SYSCAT.TABLES";
CREATE VIEW "SYSCAT.TABLES" AS SELECT t.tabschema AS TABSCHEMA, t.tabname AS TABNAME,
  t.owner AS OWNER, 'U' AS OWNERTYPE, t.type AS TYPE, 'N' AS STATUS,
  CAST(NULL AS TEXT) AS BASE_TABSCHEMA, CAST(NULL AS TEXT) AS BASE_TABNAME,
  t.create_time AS CREATE_TIME, t.create_time AS ALTER_TIME, t.create_time AS INVALIDATE_TIME,
  CAST(NULL AS TEXT) AS STATS_TIME,
  (SELECT count(*) FROM db2_columns c WHERE c.tabschema = t.tabschema AND c.tabname = t.tabname) AS COLCOUNT,
  t.rowid AS TABLEID, CASE t.type WHEN 'T' THEN 2 ELSE 0 END AS TBSPACEID,
  -1 AS CARD, -1 AS NPAGES, -1 AS FPAGES, -1 AS OVERFLOW,
  CASE t.type WHEN 'T' THEN 'USERSPACE1' END AS TBSPACE,
  CAST(NULL AS TEXT) AS INDEX_TBSPACE, CAST(NULL AS TEXT) AS LONG_TBSPACE,
  (SELECT count(*) FROM db2_references r WHERE r.tabschema = t.tabschema AND r.tabname = t.tabname)
     AS PARENTS,
  (SELECT count(*) FROM db2_references r WHERE r.reftabschema = t.tabschema AND r.reftabname = t.tabname)
     AS CHILDREN,
  (SELECT count(*) FROM db2_references r WHERE r.tabschema = t.tabschema AND r.tabname = t.tabname
     AND r.reftabschema = t.tabschema AND r.reftabname = t.tabname) AS SELFREFS,
  (SELECT count(*) FROM db2_indexes i JOIN db2_indexcols k ON k.indschema = i.indschema
     AND k.indname = i.indname WHERE i.tabschema = t.tabschema AND i.tabname = t.tabname
     AND i.uniquerule = 'P') AS KEYCOLUMNS,
  (SELECT count(*) FROM db2_indexes i WHERE i.tabschema = t.tabschema AND i.tabname = t.tabname
     AND i.uniquerule = 'U' AND i.keyconstraint = 1) AS KEYUNIQUE,
  'N' AS DATACAPTURE, 'N' AS APPEND_MODE, 'R' AS LOCKSIZE, ' ' AS VOLATILE, 'N' AS COMPRESSION,
  'F' AS ACCESS_MODE, 'N' AS DROPRULE, 1208 AS CODEPAGE, t.owner AS DEFINER,
  CASE t.type WHEN 'T' THEN 'R' ELSE ' ' END AS TABLEORG,
  (SELECT remarks FROM db2_remarks m WHERE m.tabschema = t.tabschema AND m.tabname = t.tabname
     AND m.colname = '') AS REMARKS
  FROM db2_tables t;
DROP VIEW IF EXISTS "SYSCAT.COLUMNS";
CREATE VIEW "SYSCAT.COLUMNS" AS SELECT c.tabschema AS TABSCHEMA, c.tabname AS TABNAME,
  c.colname AS COLNAME, c.colno AS COLNO, 'SYSIBM' AS TYPESCHEMA, c.typename AS TYPENAME, c.length AS LENGTH,
  c.scale AS SCALE,
  CASE WHEN c.forbit = 0 AND c.typename IN ('CHARACTER','VARCHAR','LONG VARCHAR','CLOB') THEN 'OCTETS'
       WHEN c.typename IN ('GRAPHIC','VARGRAPHIC','LONG VARGRAPHIC','DBCLOB') THEN 'CODEUNITS16' END
     AS TYPESTRINGUNITS,
  CASE WHEN c.forbit = 0 AND c.typename IN ('CHARACTER','VARCHAR','LONG VARCHAR','CLOB','GRAPHIC',
     'VARGRAPHIC','LONG VARGRAPHIC','DBCLOB') THEN c.length END AS STRINGUNITSLENGTH,
  c.dflt AS "DEFAULT", c.nulls AS NULLS,
  CASE WHEN c.forbit = 1 THEN 0 WHEN c.typename IN ('GRAPHIC','VARGRAPHIC','LONG VARGRAPHIC','DBCLOB') THEN 1200
       WHEN c.typename IN ('CHARACTER','VARCHAR','LONG VARCHAR','CLOB') THEN 1208 ELSE 0 END AS CODEPAGE,
  CASE WHEN c.typename IN ('BLOB','CLOB','DBCLOB') THEN 'Y' ELSE ' ' END AS LOGGED,
  CASE WHEN c.typename IN ('BLOB','CLOB','DBCLOB') THEN 'N' ELSE ' ' END AS COMPACT,
  -1 AS COLCARD, -1 AS AVGCOLLEN, NULLIF(c.keyseq, 0) AS KEYSEQ, -1 AS NUMNULLS, ' ' AS HIDDEN,
  CASE WHEN c.identity <> ' ' THEN 'Y' ELSE 'N' END AS IDENTITY, 'N' AS ROWCHANGETIMESTAMP,
  c.identity AS GENERATED, CAST(NULL AS TEXT) AS TEXT, 'O' AS COMPRESS, 'N' AS ROWBEGIN, 'N' AS ROWEND,
  'N' AS TRANSACTIONSTARTID,
  (SELECT remarks FROM db2_remarks m WHERE m.tabschema = c.tabschema AND m.tabname = c.tabname
     AND m.colname = c.colname) AS REMARKS
  FROM db2_columns c;
DROP VIEW IF EXISTS "SYSCAT.INDEXES";
CREATE VIEW "SYSCAT.INDEXES" AS SELECT i.indschema AS INDSCHEMA, i.indname AS INDNAME,
  i.owner AS OWNER, 'U' AS OWNERTYPE, i.tabschema AS TABSCHEMA, i.tabname AS TABNAME,
  (SELECT group_concat(CASE WHEN colorder = 'D' THEN '-' ELSE '+' END || colname, '') FROM
     (SELECT colorder, colname FROM db2_indexcols c WHERE c.indschema = i.indschema AND c.indname = i.indname
      ORDER BY colseq)) AS COLNAMES,
  i.uniquerule AS UNIQUERULE,
  (SELECT count(*) FROM db2_indexcols c WHERE c.indschema = i.indschema AND c.indname = i.indname) AS COLCOUNT,
  CASE WHEN i.uniquerule = 'D' THEN -1 ELSE (SELECT count(*) FROM db2_indexcols c
     WHERE c.indschema = i.indschema AND c.indname = i.indname) END AS UNIQUE_COLCOUNT,
  'REG' AS INDEXTYPE, 'Y' AS REVERSE_SCANS, i.keyconstraint AS SYSTEM_REQUIRED,
  -1 AS NLEAF, -1 AS NLEVELS, -1 AS FIRSTKEYCARD, -1 AS FULLKEYCARD, -1 AS CLUSTERRATIO,
  i.create_time AS CREATE_TIME, CAST(NULL AS TEXT) AS STATS_TIME, 'N' AS COMPRESSION,
  i.nullkeys AS NULLKEYS, i.owner AS DEFINER, CAST(NULL AS TEXT) AS REMARKS FROM db2_indexes i;
)SQL";

}  // namespace

void CreateCatalogViews(sqlite3* db) {
    ExecSql(db, CatalogViewsSql);
}
