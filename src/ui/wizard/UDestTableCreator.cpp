#include "ui/wizard/UDestTableCreator.h"

#include <algorithm>

#include "db/UDBObjectFactory.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfoMapper.h"
#include "session/USourceOptions.h"
#include "ui/wizard/UCreateTableDlg.h"

namespace {

// Query columns as table columns: an empty name gets "Field_<position>", a repeat the first free "_2", "_3",
// ...
TNameValueList QueryColumns(const std::vector<std::string>& names, const std::string& type) {
    TNameValueList columns;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = names[i].empty() ? "Field_" + std::to_string(i) : names[i];
        std::string unique = name;
        for (int n = 2; columns.Contains(unique); ++n) unique = name + "_" + std::to_string(n);
        columns.SetValue(unique, type);
    }
    return columns;
}

}  // namespace

TDestTableCreator::TDestTableCreator(TDBObjectFactory& sourceFactory, TDBObjectFactory& destFactory)
    : FSourceFactory(sourceFactory),
      FDestFactory(destFactory),
      FCreator(CreateTableCreator(destFactory.GetDBType())) {
    FCreator->SetExecutor(&FDestFactory.GetSqlExecutor());
}

TDestTableCreator::~TDestTableCreator() = default;

TCreateTableDlg& TDestTableCreator::Prepare() {
    FDialog = std::make_unique<TCreateTableDlg>();
    FDialog->SetTableCreator(FCreator.get());
    FDialog->SetSchemas(FDestFactory.GetDictionary());
    if (!FDestSchema.empty()) FDialog->SetSchema(FDestSchema);
    if (dynamic_cast<TTableSourceOptions*>(FSourceOptions))
        FillFromTable();
    else
        FillFromQuery();
    return *FDialog;
}

void TDestTableCreator::FillFromTable() {
    auto* source = static_cast<TTableSourceOptions*>(FSourceOptions);
    TTableInfoMapper mapper(FSourceFactory.GetDictionary());
    std::unique_ptr<TTableInfo> info = mapper.Map(
        FSourceFactory.GetDBType(), source->GetSchema(), source->GetTable(), FDestFactory.GetDBType(),
        FDialog->GetSchema(), FTableName.empty() ? source->GetTable() : FTableName);
    FDialog->FillFromTableInfo(*info);
}

void TDestTableCreator::FillFromQuery() {
    FDialog->SetTableName(FTableName);
    std::vector<std::string> names =
        FSourceOptions ? FSourceOptions->ColumnNames : std::vector<std::string>{};
    FDialog->SetColumnList(QueryColumns(names, FCreator->GetDefaultFieldType()));
    FDialog->FillFromColumnList();
}

bool TDestTableCreator::Execute() {
    Prepare().exec();
    return FDialog->Created();
}

std::string TDestTableCreator::GetCreatedTableName() const {
    return FDialog ? FDialog->GetTableName() : "";
}

std::string TDestTableCreator::GetCreatedSchema() const {
    return FDialog ? FDialog->GetSchema() : "";
}
