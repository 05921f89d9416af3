/*
 * Builds, multiplies, prints and streams 4 × 4 transforms. The factories start from the identity
 * of a default matrix and overwrite only the entries they set. Saving and loading follow the same
 * row order, so the two must change together.
 */
#include <Tolk/Matrix3d.h>

#include <Hqx/String.h>
#include <Ylm/Stream.h>

#include <charconv>

TolkMatrix3d TolkMatrix3d::Translation(double x, double y, double z) {
    TolkMatrix3d matrix;
    matrix(0, 3) = x;
    matrix(1, 3) = y;
    matrix(2, 3) = z;
    return matrix;
}

TolkMatrix3d TolkMatrix3d::Scaling(double factor) {
    TolkMatrix3d matrix;
    matrix(0, 0) = matrix(1, 1) = matrix(2, 2) = factor;
    return matrix;
}

// The product goes into a separate matrix, so `a *= a` reads no entry that was already
// overwritten.
TolkMatrix3d TolkMatrix3d::operator*(const TolkMatrix3d& right) const {
    TolkMatrix3d product;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            double sum = 0.0;
            for (int i = 0; i < kSize; ++i)
                sum += m_entries[row][i] * right(i, column);
            product(row, column) = sum;
        }
    }
    return product;
}

std::wstring TolkMatrix3d::ToString() const {
    std::string text = "[";
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            text += column > 0 ? " " : row > 0 ? "; " : "";
            // The shortest round-trip form of a double takes at most 24 characters, so the buffer
            // suffices and the error code can be ignored.
            char digits[32];
            text.append(digits, std::to_chars(digits, std::end(digits), m_entries[row][column]).ptr);
        }
    }
    return Hqx::MakeWideString(text + "]");
}

void YlmSaveData(const TolkMatrix3d& matrix, YlmStream& stream) {
    for (int row = 0; row < TolkMatrix3d::kSize; ++row) {
        for (int column = 0; column < TolkMatrix3d::kSize; ++column)
            stream.Write(matrix(row, column));
    }
}

void YlmLoadData(TolkMatrix3d& matrix, YlmStream& stream) {
    for (int row = 0; row < TolkMatrix3d::kSize; ++row)
        stream.Read(&matrix(row, 0), TolkMatrix3d::kSize);
}
