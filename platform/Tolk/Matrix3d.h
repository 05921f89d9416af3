/*
 * Holds a transform as sixteen doubles by value, so copies are independent. Translation sits in
 * the last column, and a product applies its right factor first.
 */
#pragma once

#include <Os/Export.h>

#include <string>

class YlmCloneCommander;
class YlmStream;

/// A 4 × 4 matrix that places column vectors in space. It starts as the identity.
class VEXADIL_PLATFORM_API TolkMatrix3d {
public:
    static constexpr int kSize = 4;

    static TolkMatrix3d Translation(double x, double y, double z);
    static TolkMatrix3d Scaling(double factor);

    // Neither form checks its indices; both must lie in 0 to 3.
    double& operator()(int row, int column) { return m_entries[row][column]; }
    double operator()(int row, int column) const { return m_entries[row][column]; }

    TolkMatrix3d operator*(const TolkMatrix3d& right) const;
    TolkMatrix3d& operator*=(const TolkMatrix3d& right) { return *this = *this * right; }
    // Compares entries exactly, without a tolerance, so matrices that differ by rounding are
    // unequal.
    bool operator==(const TolkMatrix3d&) const = default;

    /// Row by row: "[1 0 0 0; 0 1 0 0; 0 0 1 0; 0 0 0 1]".
    std::wstring ToString() const;

private:
    double m_entries[kSize][kSize] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

/// The sixteen entries, row by row.
VEXADIL_PLATFORM_API void YlmSaveData(const TolkMatrix3d& matrix, YlmStream& stream);
VEXADIL_PLATFORM_API void YlmLoadData(TolkMatrix3d& matrix, YlmStream& stream);

// A matrix refers to no other object, so the commander has nothing to do here.
inline void YlmCloneData(const TolkMatrix3d& source, TolkMatrix3d& target, YlmCloneCommander*) {
    target = source;
}
