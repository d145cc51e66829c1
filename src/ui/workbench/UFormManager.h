#pragma once
// Form managers: how the main window reaches its child windows. TMDIFormManager keeps them as
// child windows under a strip of tabs (TMDIPager).
#include <memory>

class QMdiArea;
class QTabBar;
class TMDIPager;

class TFormManager {
  public:
    virtual ~TFormManager() = default;
    virtual void ActivateForm(int index) = 0;
    virtual int FormCount() const = 0;
    // False when a window refused to close (its user kept it).
    virtual bool CloseAllForms() = 0;
};

class TMDIFormManager : public TFormManager {
  public:
    TMDIFormManager(QMdiArea& area, QTabBar& tabs);
    ~TMDIFormManager() override;
    void ActivateForm(int index) override;
    int FormCount() const override;
    bool CloseAllForms() override;
    TMDIPager& Pager() const { return *FPager; }

  private:
    std::unique_ptr<TMDIPager> FPager;
};
