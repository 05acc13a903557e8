#pragma once

#include <vector>

class ClientDataSet;

// Walks a dataset's rows first to last to write them out (export, print), a batch at a time:
// reaching a row past the batch reads the next batch now and lets the one before go, so that a
// windowed list of a year is written without being held whole. Indexes are those of
// allRowValue; while no filter is in force they are the visible rows too, and a filtered dataset
// holds every row already. Nothing may change the dataset meanwhile.
class BatchedRows {
public:
    // Reads the list's every key first, so that the row count is final from here on.
    explicit BatchedRows(const ClientDataSet& ds);
    ~BatchedRows();
    BatchedRows(const BatchedRows&) = delete;
    BatchedRows& operator=(const BatchedRows&) = delete;

    void reach(int index);

private:
    const ClientDataSet& ds_;
    std::vector<int> borrowed_;
    int batchEnd_ = 0;
};
