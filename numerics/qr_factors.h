#pragma once

// QR factors of a small square matrix, as the waterplane solver keeps its
// Jacobian: Householder decomposition, the rank-one update of the factors by
// plane rotations, and the rotation itself. Matrices of order n (at most 5)
// live in fixed 5 x 5 arrays indexed 1..5; the leading n x n block is used.

#include <cstdint>

#include "model/indexed_array.h"

namespace morvenda {

inline constexpr int kMaxQrOrder = 5;

using QrMatrix = IndexedArray2<double, 1, kMaxQrOrder, 1, kMaxQrOrder>;  // (row, column)
using QrVector = IndexedArray<double, 1, kMaxQrOrder>;

// The Householder decomposition of a matrix A: the Householder vectors in
// and below the diagonal of `a`, R above it; d the diagonal of R, c the
// scalars of the reflections. singular when a column vanishes or d(n) = 0.
struct HouseholderQr {
  QrMatrix a;
  QrVector c;
  QrVector d;
  bool singular = false;
};
HouseholderQr FactorQr(const QrMatrix& a, std::int32_t n);

// The factors of J = (Q^T)^T R.
struct QrFactors {
  QrMatrix r;   // upper triangular, zeros below the diagonal
  QrMatrix qt;  // Q^T, orthogonal
};

// Forms Q^T from the reflections of a decomposition, and R from its d
// (diagonal) and the upper triangle of its a.
QrFactors FormQrFactors(const HouseholderQr& qr, std::int32_t n);

// Replaces the factors of J = (Q^T)^T R by those of J + (Q^T)^T u v^T;
// u is overwritten.
void UpdateQrFactors(QrMatrix& r, QrMatrix& qt, QrVector& u, const QrVector& v, std::int32_t n);

}  // namespace morvenda
