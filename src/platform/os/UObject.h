#pragma once
// Roots of the classes the class registry creates by name.

class TObject {
  public:
    virtual ~TObject() = default;
};

// A class constructed with an owner (logon forms, provider components).
class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* owner = nullptr) : FOwner(owner) {}
    TComponent* Owner() const { return FOwner; }

  private:
    TComponent* FOwner;
};
