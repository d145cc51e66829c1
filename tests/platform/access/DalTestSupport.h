#pragma once
// Opening fixture databases through the data access layer and reading results as text rows.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniDataSet.h"
#include "platform/dal/UUniQuery.h"

// A connected "Access" connection to the fixture access/<relative>.
inline void ConnectAccess(TUniConnection& c, const std::string& relative) {
    RegisterAccessProvider();
    c.ProviderName = "Access";
    c.Database = FixturePath("access/" + relative);
    c.Connect();
}

// Every remaining row of the data set, fields joined with "|" (bytes as hex, "." as separator).
inline std::vector<std::string> RowsOf(TUniDataSet& data) {
    std::vector<std::string> rows;
    for (; !data.Eof(); data.Next()) {
        std::string line;
        for (int i = 0; i < data.FieldCount(); ++i) {
            const TUniField& f = data.Fields(i);
            line += (i ? "|" : "") + (f.Value().Kind == TDalValueKind::Bytes
                                          ? BytesToHex(f.Value().Data)
                                          : DalValueText(f.Value(), f.DataType()));
        }
        rows.push_back(line);
    }
    return rows;
}

inline std::vector<std::string> QueryRows(TUniConnection& c, const std::string& sql) {
    TUniQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return RowsOf(q);
}
