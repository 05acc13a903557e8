#include "platform/BatchedRows.h"

#include "platform/ClientDataSet.h"

namespace {

// Large enough that reading is a few statements per thousand rows, small enough to hold.
constexpr int kBatch = 4000;

} // namespace

BatchedRows::BatchedRows(const ClientDataSet& ds) : ds_(ds) { ds_.borrowRows(0, 0); }

BatchedRows::~BatchedRows() { ds_.releaseRows(borrowed_); }

void BatchedRows::reach(int index)
{
    if (index < batchEnd_ && index >= batchEnd_ - kBatch)
        return;
    ds_.releaseRows(borrowed_);
    borrowed_ = ds_.borrowRows(index, kBatch);
    batchEnd_ = index + kBatch;
}
