#pragma once

#include <vexadil/tables/Cell.h>

template <class Element>
bool HasIndex(const std::vector<Element>& elements, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < elements.size();
}

/// Null unless the column lies both within row 0, which fixes the width, and within its own row.
inline const KZxDeselTableField* FindCell(const std::vector<KZxDeselTableRow>& rows, std::int32_t row,
                                          std::int32_t col) {
    return HasIndex(rows, row) && HasIndex(rows.front(), col) && HasIndex(rows[row], col) ? &rows[row][col] : nullptr;
}
