#pragma once
// TDalMemoryCursor: a result held in memory, for providers' small answers (metadata rows).
#include <vector>

#include "platform/dal/UDalProvider.h"

class TDalMemoryCursor : public TDalCursor {
  public:
    explicit TDalMemoryCursor(std::vector<TDalFieldDesc> fields) : FFields(std::move(fields)) {}

    // Appends a row; values beyond the field count are dropped, missing ones are NULL.
    void AddRow(TDalRow row);
    const std::vector<TDalFieldDesc>& Fields() const override { return FFields; }
    size_t FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) override;

  private:
    std::vector<TDalFieldDesc> FFields;
    std::vector<TDalRow> FRows;
    size_t FNext = 0;
};

// Value helpers for building rows.
TDalValue DalText(const std::string& text);
TDalValue DalInt(int64_t value);
TDalValue DalNull();
