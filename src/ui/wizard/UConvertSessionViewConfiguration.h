#pragma once
// TConvertSessionViewConfiguration builds and wires the eight top controllers of one wizard's
// session; TConvertSessionFormMapper runs load, save and validation over them in order.
#include <memory>
#include <string>
#include <vector>

class TConvertSession;
class TConvertUIPackage;
class TDataConvertController;
class TSourceSetController;
class TDestSetController;
class TItemMapController;
class TFieldMapController;
class TPreviewController;
class TConvertRowsSelectController;
class TConvertSessionExecuteController;
class TConvertMiscController;
class TConvertSessionSaveLoadAgent;

class TConvertSessionFormMapper {
  public:
    void Add(TDataConvertController* controller) { FControllers.push_back(controller); }
    void LoadAll();
    void SaveAll();
    // Stops at the first controller that fails.
    bool ValidateAll();

  private:
    std::vector<TDataConvertController*> FControllers;  // not owned
};

class TConvertSessionViewConfiguration {
  public:
    // Neither the session nor the package is owned.
    TConvertSessionViewConfiguration(TConvertSession& session, TConvertUIPackage& package);
    ~TConvertSessionViewConfiguration();

    void SaveAll();
    void LoadFile(const std::string& fileName);
    bool CanClose();
    void SaveSession();
    void Run();
    void Stop();
    void ViewResult();
    bool Running() const;

    TSourceSetController& SourceSet() { return *FSourceSet; }
    TDestSetController& DestSet() { return *FDestSet; }
    TItemMapController& ItemMap() { return *FItemMap; }
    TFieldMapController& FieldMap() { return *FFieldMap; }
    TPreviewController& Preview() { return *FPreview; }
    TConvertRowsSelectController& Rows() { return *FRows; }
    TConvertSessionExecuteController& Execute() { return *FExecute; }
    TConvertMiscController& RunOptions() { return *FRunOptions; }
    TConvertSessionFormMapper& Mapper() { return *FMapper; }
    TConvertSessionSaveLoadAgent& Agent() { return *FAgent; }

  private:
    template <class T>
    T* Keep(std::unique_ptr<T> controller);
    void SourceSetChanged();
    void DestSetChanged();
    void FieldMapChanged();

    TConvertSession& FSession;
    TConvertUIPackage& FPackage;
    std::unique_ptr<TConvertSessionFormMapper> FMapper;
    std::unique_ptr<TConvertSessionSaveLoadAgent> FAgent;
    std::vector<std::unique_ptr<TDataConvertController>> FControllers;
    TSourceSetController* FSourceSet = nullptr;
    TDestSetController* FDestSet = nullptr;
    TItemMapController* FItemMap = nullptr;
    TFieldMapController* FFieldMap = nullptr;
    TPreviewController* FPreview = nullptr;
    TConvertRowsSelectController* FRows = nullptr;
    TConvertSessionExecuteController* FExecute = nullptr;
    TConvertMiscController* FRunOptions = nullptr;
};
