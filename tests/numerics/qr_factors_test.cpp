/*
 * Checks the Householder QR routines on small 1-based matrices: FactorQr followed by FormQrFactors
 * must give an upper triangular R and an orthogonal Q^T whose product rebuilds the matrix,
 * UpdateQrFactors must give factors of a rank-one change, and RotateQrRows must zero one
 * subdiagonal entry. Helpers copy row-by-row data into a QrMatrix, multiply the factors back and
 * test orthogonality, each over the leading n x n block only.
 */
#include "numerics/qr_factors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "numerics/test_hooks.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

struct SmallMatrix {
  int n;
  std::vector<double> rows;  // n * n, row by row
};

void PrintTo(const SmallMatrix& m, std::ostream* os) {
  *os << m.n << " x " << m.n << " {";
  for (std::size_t k = 0; k < m.rows.size(); ++k) *os << (k == 0 ? "" : ", ") << m.rows[k];
  *os << "}";
}

// Entry (i, j) comes from rows[(i - 1) * n + (j - 1)], so rows must hold n * n values; for n = 2
// and {3, 1, 4, 2}, a(2, 1) = 4.
QrMatrix ToQr(const SmallMatrix& m) {
  QrMatrix a;
  for (int i = 1; i <= m.n; ++i) {
    for (int j = 1; j <= m.n; ++j) a(i, j) = m.rows[(i - 1) * m.n + (j - 1)];
  }
  return a;
}

// (Q^T)^T R, the matrix that the factors stand for.
QrMatrix Product(const QrMatrix& qt, const QrMatrix& r, int n) {
  QrMatrix p;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      // qt(k, i) is Q(i, k), so the sum is (Q R)(i, j) without forming Q.
      for (int k = 1; k <= n; ++k) sum += qt(k, i) * r(k, j);
      p(i, j) = sum;
    }
  }
  return p;
}

void ExpectSameMatrix(const QrMatrix& want, const QrMatrix& got, int n, double tol) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) EXPECT_NEAR(got(i, j), want(i, j), tol) << i << "," << j;
  }
}

void ExpectOrthogonal(const QrMatrix& qt, int n) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double dot = 0.0;
      for (int k = 1; k <= n; ++k) dot += qt(i, k) * qt(j, k);
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
    }
  }
}

// The set holds a tiny first-column entry, a 3 x 3 with a zero leading diagonal entry, and a dense
// 5 x 5.
const std::vector<SmallMatrix> kMatrices = {
    {2, {3.0, 1.0, 4.0, 2.0}},
    {2, {-2.0, 5.0, 1.0, -3.0}},
    {2, {0.0, 1.0, 1e-3, 7.0}},
    {3, {0.0, 2.0, 1.0, 1.0, 0.0, 3.0, 2.0, 1.0, 0.0}},
    {5, {4.0, -1.0, 0.5, 2.0, 1.0, 1.0, 3.0,  -2.0, 0.0,  1.5, -2.0, 1.0, 5.0,
         1.0, 0.25, 0.0, 2.0, 1.0, 6.0, -1.0, 1.0,  -1.5, 0.5, 2.0,  3.0}},
};

class QrOfMatrix : public ::testing::TestWithParam<SmallMatrix> {};

TEST_P(QrOfMatrix, FactorsMultiplyBackToTheMatrix) {
  const SmallMatrix& m = GetParam();
  const HouseholderQr qr = FactorQr(ToQr(m), m.n);
  EXPECT_FALSE(qr.singular);
  const QrFactors factors = FormQrFactors(qr, m.n);
  const QrMatrix& r = factors.r;
  const QrMatrix& qt = factors.qt;
  for (int i = 1; i <= m.n; ++i) {
    // The diagonal of R must be exactly the d vector from FactorQr, and the part below it exact
    // zeros.
    EXPECT_EQ(r(i, i), qr.d(i));
    for (int j = 1; j < i; ++j) EXPECT_EQ(r(i, j), 0.0);
  }
  ExpectOrthogonal(qt, m.n);
  ExpectSameMatrix(ToQr(m), Product(qt, r, m.n), m.n, 1e-13);
}

TEST_P(QrOfMatrix, UpdateGivesTheFactorsOfTheRankOneChange) {
  const SmallMatrix& m = GetParam();
  const int n = m.n;
  // u full, u with trailing zeros, u zero.
  const std::vector<std::vector<double>> us = {
      {0.7, -1.3, 2.0, 0.4, -0.9}, {1.5, 0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0}};
  // Factors are formed afresh for each u, since UpdateQrFactors overwrites r and qt in place.
  for (const std::vector<double>& uValues : us) {
    QrFactors factors = FormQrFactors(FactorQr(ToQr(m), n), n);
    QrMatrix& r = factors.r;
    QrMatrix& qt = factors.qt;
    QrVector u;
    QrVector v;
    for (int i = 1; i <= n; ++i) {
      u(i) = uValues[i - 1];
      v(i) = 0.5 * i - 1.2;
    }
    // J + (Q^T)^T u v^T, before the factors change.
    QrMatrix want = ToQr(m);
    for (int i = 1; i <= n; ++i) {
      double qu = 0.0;
      // qu is (Q u)(i); since Q R is the matrix, the wanted result is the matrix plus Q u v^T,
      // which must be built before qt changes.
      for (int k = 1; k <= n; ++k) qu += qt(k, i) * u(k);
      for (int j = 1; j <= n; ++j) want(i, j) += qu * v(j);
    }
    UpdateQrFactors(r, qt, u, v, n);
    ExpectOrthogonal(qt, n);
    // After the update R is upper triangular only up to round-off, so its lower part is checked
    // with a tolerance, unlike after FormQrFactors.
    for (int i = 2; i <= n; ++i) {
      for (int j = 1; j < i; ++j) EXPECT_NEAR(r(i, j), 0.0, 1e-13) << i << "," << j;
    }
    ExpectSameMatrix(want, Product(qt, r, n), n, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Matrices, QrOfMatrix, ::testing::ValuesIn(kMatrices), [](const auto& row) {
  // Rows are named by order and index, for instance Order3No3.
  return "Order" + std::to_string(row.param.n) + "No" + std::to_string(row.index);
});

TEST(FactorQr, ReportsAVanishingColumnAndALastPivotOfZero) {
  // The third matrix has an all-zero second column, which must also be reported as singular.
  for (const SmallMatrix& m : {SmallMatrix{2, {0.0, 1.0, 0.0, 2.0}},  // zero first column
                               SmallMatrix{2, {1.0, 0.0, 0.0, 0.0}},  // d(2) = 0
                               SmallMatrix{3, {1.0, 0.0, 2.0, 0.0, 0.0, 1.0, 0.0, 0.0, 3.0}}}) {
    EXPECT_TRUE(FactorQr(ToQr(m), m.n).singular) << m.n;
  }
}

struct RotationCase {
  const char* name;
  double r11;
  double r21;
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class RotationOfRows : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationOfRows, ZeroesTheSubdiagonalAndKeepsTheProduct) {
  const RotationCase& rc = GetParam();
  // An upper Hessenberg 3 x 3 matrix with Q^T = I; rotate rows 1 and 2.
  QrMatrix r;
  r(1, 1) = rc.r11;
  r(1, 2) = 2.0;
  r(1, 3) = -1.0;
  r(2, 1) = rc.r21;
  r(2, 2) = 0.5;
  r(2, 3) = 4.0;
  r(3, 2) = 1.5;
  r(3, 3) = -2.0;
  QrMatrix qt;
  for (int i = 1; i <= 3; ++i) qt(i, i) = 1.0;
  const QrMatrix before = r;
  // The rotation gets r(1, 1) and -r(2, 1); the cases cover a zero diagonal and each of the two
  // entries being larger, with both signs.
  RotateQrRows(r, qt, 1, r(1, 1), -r(2, 1), 3);
  EXPECT_NEAR(r(2, 1), 0.0, 1e-15);
  ExpectOrthogonal(qt, 3);
  // Rotating r and qt together leaves Q R unchanged, so the product must still equal the matrix
  // before.
  ExpectSameMatrix(before, Product(qt, r, 3), 3, 1e-14);
  // Row 3 is not touched.
  EXPECT_EQ(r(3, 2), 1.5);
  EXPECT_EQ(r(3, 3), -2.0);
}

INSTANTIATE_TEST_SUITE_P(Signs, RotationOfRows,
                         ::testing::Values(RotationCase{"ZeroDiagonal", 0.0, 2.0},
                                           RotationCase{"ZeroDiagonalNegativeBelow", 0.0, -2.0},
                                           RotationCase{"DiagonalLarger", 3.0, 1.0},
                                           RotationCase{"NegativeDiagonalLarger", -3.0, 1.0},
                                           RotationCase{"BelowLarger", 1.0, 3.0},
                                           RotationCase{"NegativeBelowLarger", 1.0, -3.0},
                                           RotationCase{"BothNegativeBelowLarger", -1.0, -3.0}),
                         testing::RowName());

}  // namespace
}  // namespace morvenda
