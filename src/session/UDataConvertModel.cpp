#include "session/UDataConvertModel.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

std::string TDataConvertModel::Describe() {
    return "DataConvertModel class " + ClassName();
}

std::string TDataConvertModel::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

bool IsSetType(const std::string& type) {
    return type.find("Set") != std::string::npos;
}

std::string ItemTypeOf(const std::string& setType) {
    return setType.substr(0, setType.find("Set"));
}

void TConvertTypeOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "ConvertType", ConvertType);
    ini.WriteString(section, "SourceType", SourceType);
    ini.WriteString(section, "DestType", DestType);
    ini.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ConvertType = ini.ReadString(section, "ConvertType", "");
    SourceType = ini.ReadString(section, "SourceType", "");
    DestType = ini.ReadString(section, "DestType", "");
    SourceStoreType = ini.ReadString(section, "SourceStoreType", "");
}

bool TConvertTypeOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TConvertTypeOptions&>(other);
    return ConvertType == o.ConvertType && SourceType == o.SourceType && DestType == o.DestType &&
           SourceStoreType == o.SourceStoreType;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromKind(const std::string& kind) {
    auto options = std::make_unique<TConvertTypeOptions>();
    options->ConvertType = kind;
    size_t to = kind.find("To");
    if (to != std::string::npos) {
        options->SourceType = kind.substr(0, to);
        options->DestType = kind.substr(to + 2);
    }
    return options;
}

std::string TConvertTypeOptions::SessionSectionOf(const std::string& fileName) {
    TMyIniFile ini(fileName);
    for (const char* section : SessionSections)
        if (ini.SectionExists(section)) return section;
    return "";
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromFile(const std::string& fileName) {
    std::string section = SessionSectionOf(fileName);
    if (section.empty()) return nullptr;
    auto options = std::make_unique<TConvertTypeOptions>();
    options->LoadFromFile(fileName, section);
    if (options->SourceType.empty() || options->DestType.empty()) return nullptr;
    return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Clone() const {
    auto copy = std::make_unique<TConvertTypeOptions>(*this);
    auto fromKind = CreateFromKind(ConvertType);
    if (copy->SourceType.empty()) copy->SourceType = fromKind->SourceType;
    if (copy->DestType.empty()) copy->DestType = fromKind->DestType;
    return copy;
}

std::string TConvertTypeOptions::ToText() const {
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType + ", DestType: " + DestType +
           ", SourceStoreType: " + SourceStoreType;
}

bool TConvertTypeOptions::Is1To1() const {
    return !IsSetType(SourceType) && !IsSetType(DestType);
}
bool TConvertTypeOptions::IsNTo1() const {
    return IsSetType(SourceType) && !IsSetType(DestType);
}
bool TConvertTypeOptions::IsNToN() const {
    return IsSetType(SourceType) && IsSetType(DestType);
}

std::string TConvertTypeOptions::SetType() const {
    if (Is1To1()) return "SetType1To1";
    if (IsNTo1()) return "SetTypeNTo1";
    if (IsNToN()) return "SetTypeNToN";
    return "";
}
