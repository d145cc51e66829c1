#include "engine/UReadAheadRowSource.h"

#include "base/ULogger.h"
#include "platform/os/UErrors.h"
#include "read/UDataReader.h"
#include "write/UDataWriter.h"

TReadAheadRowSource::TReadAheadRowSource(TDataReader& reader, int fieldCount, TDataWriter* preparer,
                                         size_t rowsPerBlock, size_t bytesPerBlock)
    : FReader(reader),
      FFieldCount(fieldCount),
      FPreparer(preparer),
      FRowsPerBlock(rowsPerBlock < 1 ? 1 : rowsPerBlock),
      FBytesPerBlock(bytesPerBlock < 1 ? 1 : bytesPerBlock),
      FBlocks(BlockCount) {
    for (TBlock& block : FBlocks) FFree.push_back(&block);
    // The reader's lines on a redirected logger go where the loop's go.
    FThread = std::thread([this, redirects = TThreadLogRedirect::Current()] {
        TInheritedLogRedirects inherited(redirects);
        ReadRows();
    });
    TakeFilled();
}

TReadAheadRowSource::~TReadAheadRowSource() {
    Finish();
}

void TReadAheadRowSource::Finish() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FCancelled = true;
    }
    FChanged.notify_all();
    if (FThread.joinable()) FThread.join();
}

// The reader's own order of calls: HasNext, the row's values, Next, as the loop makes them.
void TReadAheadRowSource::ReadRows() {
    for (;;) {
        TBlock* block = TakeFree();
        if (!block) return;
        FillBlock(*block);
        Hand(block);
        if (block->Last) return;
    }
}

void TReadAheadRowSource::FillBlock(TBlock& block) {
    block.Count = 0;
    block.Last = false;
    block.Failure = nullptr;
    block.FailedInNext = false;
    size_t bytes = 0;
    while (block.Count < FRowsPerBlock && bytes < FBytesPerBlock && !FCancelled) {
        try {
            if (!FReader.HasNext()) {
                block.Last = true;
                break;
            }
            if (block.Rows.size() <= block.Count) block.Rows.emplace_back();
            TSourceRow& row = block.Rows[block.Count];
            row.Read(FReader, FFieldCount);
            if (FPreparer) row.Prepare(*FPreparer);
        } catch (...) {
            block.Failure = std::current_exception();
            break;
        }
        bytes += block.Rows[block.Count++].Bytes();
        try {
            FReader.Next();
        } catch (...) {
            block.Failure = std::current_exception();
            block.FailedInNext = true;
            break;
        }
    }
    if (block.Failure) block.Last = true;
    if (block.Last) block.EndIndex = FReader.RowIndex();
}

TReadAheadRowSource::TBlock* TReadAheadRowSource::TakeFree() {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [this] { return FCancelled || !FFree.empty(); });
    if (FCancelled) return nullptr;
    TBlock* block = FFree.front();
    FFree.pop_front();
    return block;
}

void TReadAheadRowSource::Hand(TBlock* block) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FFilled.push_back(block);
    }
    FChanged.notify_all();
}

// Gives the loop's block back to the reader and waits for the next one.
void TReadAheadRowSource::TakeFilled() {
    std::unique_lock<std::mutex> lock(FLock);
    if (FCurrent) FFree.push_back(FCurrent);
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return !FFilled.empty(); });
    FCurrent = FFilled.front();
    FFilled.pop_front();
    FPosition = 0;
}

bool TReadAheadRowSource::HasNext() {
    if (FPosition < FCurrent->Count) return true;
    if (FCurrent->Failure && !FCurrent->FailedInNext) std::rethrow_exception(FCurrent->Failure);
    return false;
}

void TReadAheadRowSource::Next() {
    if (FPosition >= FCurrent->Count) return;
    ++FPosition;
    if (FPosition < FCurrent->Count) return;
    if (FCurrent->Failure && FCurrent->FailedInNext) {
        FCurrent->FailedInNext = false;  // raised once; the rows end here
        std::exception_ptr failure = FCurrent->Failure;
        FCurrent->Failure = nullptr;
        std::rethrow_exception(failure);
    }
    if (!FCurrent->Last) TakeFilled();
}

const TSourceRow& TReadAheadRowSource::Row() {
    if (FPosition >= FCurrent->Count) throw EError("TReadAheadRowSource.Row: no current row");
    return FCurrent->Rows[FPosition];
}

int TReadAheadRowSource::RowIndex() const {
    if (FPosition < FCurrent->Count) return FCurrent->Rows[FPosition].Index;
    return FCurrent->EndIndex;
}

std::string TReadAheadRowSource::Value(int i) {
    const TSourceRow& row = Row();
    if (const std::string* failure = row.Failure(i)) throw EError(*failure);
    return row.Values.at(static_cast<size_t>(i));
}

bool TReadAheadRowSource::IsNull(int i) {
    return Row().Nulls.at(static_cast<size_t>(i));
}
