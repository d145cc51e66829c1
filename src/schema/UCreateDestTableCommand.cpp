#include "schema/UCreateDestTableCommand.h"

TCreateDestTableCommand::TCreateDestTableCommand(TDBDictionary& sourceDictionary,
                                                 const std::string& destDBType, TSqlExecutor& destExecutor)
    : FExecutor(destExecutor), FCreator(CreateTableCreator(destDBType)), FMapper(sourceDictionary) {
    FCreator->SetExecutor(&FExecutor);
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

std::string TCreateDestTableCommand::CreateFromTable(
    const std::string& sourceDBType, const std::string& sourceSchema, const std::string& sourceTable,
    const std::string& destDBType, const std::string& destSchema, const std::string& destTable) {
    FTableInfo = FMapper.Map(sourceDBType, sourceSchema, sourceTable, destDBType, destSchema, destTable);
    TDestNameMapper(*FCreator, FNameStyle).Apply(*FTableInfo);
    FCreator->SetTableInfo(FTableInfo.get());
    FCreator->CreateTableOnly();
    return FTableInfo->TableName;
}

void TCreateDestTableCommand::CreateIndexes() {
    FCreator->CreateIndexes();
}

TSchemaReport TCreateDestTableCommand::TakeReport() {
    TSchemaReport report = FMapper.TakeReport();
    report.Merge(FCreator->TakeReport());
    return report;
}

std::string TCreateDestTableCommand::CreateFromColumns(const std::string& schema, const std::string& table,
                                                       const TNameValueList& columns) {
    FTableInfo = std::make_unique<TTableInfo>();
    FTableInfo->Schema = schema;
    FTableInfo->TableName = FCreator->CleanTableName(table);
    for (const auto& [entry, type] : columns.Entries()) {
        std::string name = FCreator->CleanFieldName(entry);
        FTableInfo->FieldNames.push_back(name);
        FTableInfo->FieldTypes.SetValue(name, type);
        FTableInfo->NotNulls.SetValue(name, "false");
        FTableInfo->PrimaryKeys.SetValue(name, "false");
        FTableInfo->AutoIncrements.SetValue(name, "false");
        FTableInfo->IndexTypes.SetValue(name, "no");
    }
    FCreator->SetTableInfo(FTableInfo.get());
    FCreator->CreateTable();
    return FTableInfo->TableName;
}
