/*
 * Shifts row indices by start - 1 in both directions, so window row 1 is inner row start.
 */
#include "read/UPartRowDataReader.h"

#include <algorithm>

TPartRowDataReader::TPartRowDataReader(TDataReader& inner, int count, int start)
    : TFilterDataReader(inner), FCount(count), FStart(start) {}

bool TPartRowDataReader::HasNext() {
    if (RowIndex() < 1) GotoIndex(1);
    return RowIndex() <= FCount && Inner().HasNext();
}

int TPartRowDataReader::TotalRows() const {
    int inner = Inner().TotalRows();
    if (inner < 0) return -1;
    // Example: an inner count of 10, start 4 and count 5 give min(7, 5) = 5.
    return std::max(0, std::min(inner + 1 - FStart, FCount));
}
