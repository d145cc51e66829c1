#pragma once
// The mapping controllers: the field map of a single destination table, the item map of
// "Tables To Tables", and the preview of the first rows as they will be written.
#include <QStringList>

class QTableWidget;
class TTableDestOptions;
#include <string>

#include "ui/wizard/UDataConvertController.h"

class TTableFieldMapController : public TFieldMapController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    // Rebuilds the column selection and destination fields from the grid once the user edited it.
    void SaveOptions() override;
    bool Validate() override;
    void OnSourceChanged() override;
    void OnDestChanged() override;
    void SetDestOptions(TDestOptions* options) override;

  private:
    void ShowMap();
    // Every source column to the destination field of the same name (letter case ignored).
    void DefaultMap();
    QStringList DestFieldChoices() const;
    // The destination's date formats; none when it takes no formats.
    QStringList FormatChoices() const;
    void ShowFormatColumn(QTableWidget* grid) const;
    void OnDestFieldChosen(const std::string& name, int row);
    bool CheckUpdateKey(QTableWidget* grid) const;
    bool FEdited = false;
    TTableDestOptions* FTableDest = nullptr;  // FDestOptions as the table it is
};

class TNToNItemMapController : public TItemMapController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;
    bool Validate() override;
    void OnSourceChanged() override;
    void OnDestChanged() override;
    // Rows that were "To Be Created" show the table the run created.
    void AfterRun() override;

  private:
    void ShowItems();
    QStringList DestItemChoices() const;
    std::string MatchDest(const std::string& source) const;
};

class TGridPreviewController : public TPreviewController {
  public:
    void LoadOptions() override { ShowPreview(); }
    void ShowPreview() override;
    void OnSourceChanged() override { ShowPreview(); }
    void OnFieldMapChanged() override { ShowPreview(); }
};
