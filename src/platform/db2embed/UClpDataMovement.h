#pragma once
// EXPORT, IMPORT and LOAD of the processor: rows between a query or a table and a DEL file, with the
// utilities' messages and summaries.
#include "UClpCommandText.h"
#include "UClpConnection.h"
#include "UClpOutput.h"
#include "UDelFormat.h"

class TClpDataMovement {
  public:
    TClpDataMovement(TClpConnection& connection, TClpOutput& output)
        : FConnection(connection), FOutput(output) {}
    // EXPORT TO file OF DEL [MODIFIED BY ...] select-statement; `words` stand after EXPORT.
    bool Export(TClpWords& words);
    // IMPORT FROM file OF DEL [MODIFIED BY ...] INSERT|REPLACE INTO table [(columns)], or LOAD [CLIENT]
    // FROM ... the same: one unit of work, rejected rows named and counted; `words` stand after the verb.
    bool Import(TClpWords& words, bool load);

  private:
    TClpConnection& FConnection;
    TClpOutput& FOutput;

    struct TCounts {
        long Read = 0;
        long Rejected = 0;
    };
    TDelFormat ReadFormat(TClpWords& words);
    // The INSERT of an import and the DEL forms of its columns, named and typed as the table has them.
    bool DescribeInsert(const std::string& table, std::vector<std::string> targets, std::string& insertSql,
                        std::vector<TDelColumn>& columns);
    // Empties the table for REPLACE and prepares the INSERT.
    bool PrepareInsert(TClpStatement& insert, const std::string& table, bool replace, std::string insertSql);
    void InsertRows(TClpStatement& insert, const std::vector<TDelColumn>& columns, TDelReader& reader,
                    TCounts& counts);
    void Summary(bool load, const TCounts& counts);
};
