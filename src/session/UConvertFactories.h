#pragma once
// The source and destination databases of the running application, as the application object
// publishes them. Option objects created by name find their databases here.
class TDBObjectFactory;
class TDBConvertObjectFactory;

struct TConvertFactories {
    TDBObjectFactory* Source = nullptr;
    TDBConvertObjectFactory* SourceConvert = nullptr;
    TDBObjectFactory* Dest = nullptr;
    TDBConvertObjectFactory* DestConvert = nullptr;
};

// Fails with "Source and destination databases are not set up" before they are published.
TConvertFactories ConvertFactories();
