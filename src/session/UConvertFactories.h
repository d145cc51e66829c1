#pragma once
// The source and destination databases of the running application, published process-wide once
// both factories exist. Option objects created by name find their databases here.
class TDBObjectFactory;
class TDBConvertObjectFactory;

struct TConvertFactories {
    TDBObjectFactory* Source = nullptr;
    TDBConvertObjectFactory* SourceConvert = nullptr;
    TDBObjectFactory* Dest = nullptr;
    TDBConvertObjectFactory* DestConvert = nullptr;
};

// None is owned; publishing again replaces them (an empty record withdraws them).
void PublishConvertFactories(const TConvertFactories& factories);
// Fails with "Source and destination databases are not set up" before anything was published.
const TConvertFactories& ConvertFactories();
