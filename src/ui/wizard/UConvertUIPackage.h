#pragma once
// TConvertUIPackage: the eight UI packages of one wizard, made for the session's kind. The wizard
// binds each to its own page; BindControls binds all of them to one form.
#include <memory>

#include "ui/wizard/UUIPackage.h"

class TConvertTypeOptions;
class TItemMapUIPackage;
class TNItemConvertExecuteUIPackage;

class TConvertUIPackage : public TUIPackage {
  public:
    explicit TConvertUIPackage(const TConvertTypeOptions& typeOptions);
    ~TConvertUIPackage() override;

    void BindControls(QWidget* form) override;

    TUIPackage& SourceArea() { return *FSourceArea; }
    TUIPackage& DestArea() { return *FDestArea; }
    TUIPackage& ItemMap() { return *FItemMap; }
    TUIPackage& FieldMap() { return *FFieldMap; }
    TUIPackage& Preview() { return *FPreview; }
    TUIPackage& Rows() { return *FRows; }
    TUIPackage& RunOptions() { return *FRunOptions; }
    TUIPackage& Execute() { return *FExecute; }

  private:
    std::unique_ptr<TUIPackage> FSourceArea, FDestArea, FItemMap, FFieldMap, FPreview, FRows, FRunOptions,
        FExecute;
};

// "Tables To Tables": the run page's item grid takes the item map's column layout.
class TBatchConvertUIPackage : public TConvertUIPackage {
  public:
    using TConvertUIPackage::TConvertUIPackage;
    void ShareItemColumns();
};
