#pragma once
// TReadAheadRowSource: reads the loop's rows on a thread of its own, a few blocks ahead of the loop,
// so reading (and the writer's preparing of the values) overlaps writing. The blocks go round
// between the two threads, so memory stays bounded; a failure of the reader reaches the loop at the
// row where the reader raised it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/URowSource.h"

class TReadAheadRowSource : public TRowSource {
  public:
    // The reader (not owned) is open and on its first row; from here on only this source uses it,
    // until Finish. preparer: the writer whose values the rows are prepared for on the reading
    // thread; none when it does not prepare. Blocks end at rowsPerBlock rows or bytesPerBlock bytes.
    TReadAheadRowSource(TDataReader& reader, int fieldCount, TDataWriter* preparer = nullptr,
                        size_t rowsPerBlock = 512, size_t bytesPerBlock = 1 << 20);
    ~TReadAheadRowSource() override;

    bool HasNext() override;
    void Next() override;
    const TSourceRow& Row() override;
    int RowIndex() const override;
    // The reader gives FilteredValue as Value; raises the column's read failure like the reader.
    std::string Value(int i) override;
    bool IsNull(int i) override;
    // Ends the thread, wherever it is.
    void Finish() override;

  private:
    struct TBlock {
        std::vector<TSourceRow> Rows;  // kept between uses, so their strings keep their room
        size_t Count = 0;
        bool Last = false;           // the reader's rows ended, or it failed, with this block
        std::exception_ptr Failure;  // raised by the reader's HasNext, or its Next when FailedInNext
        bool FailedInNext = false;
        int EndIndex = 0;  // the reader's RowIndex when its rows ended
    };

    static constexpr int BlockCount = 4;

    void ReadRows();
    void FillBlock(TBlock& block);
    TBlock* TakeFree();
    void Hand(TBlock* block);
    void TakeFilled();

    TDataReader& FReader;
    int FFieldCount;
    TDataWriter* FPreparer;
    size_t FRowsPerBlock;
    size_t FBytesPerBlock;
    std::vector<TBlock> FBlocks;

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TBlock*> FFree;
    std::deque<TBlock*> FFilled;
    std::atomic<bool> FCancelled = false;

    TBlock* FCurrent = nullptr;  // the loop's block
    size_t FPosition = 0;        // the loop's row in it
    std::thread FThread;
};
