// QR factors of the waterplane solver's Jacobian: Householder decomposition,
// the rank-one update by plane rotations and the rotation of two rows.

#include "numerics/qr_factors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numerics/checked_maths.h"
#include "numerics/test_hooks.h"

namespace morvenda {

// Each column is divided by its largest magnitude before its squares are summed, so they neither
// overflow nor underflow; the scale comes back only through d(k).
HouseholderQr FactorQr(const QrMatrix& matrix, std::int32_t n) {
  HouseholderQr qr;
  qr.a = matrix;
  QrMatrix& a = qr.a;
  QrVector& c = qr.c;
  QrVector& d = qr.d;
  for (std::int32_t k = 1; k <= n - 1; ++k) {
    double scale = 0.0;
    for (std::int32_t i = k; i <= n; ++i) scale = std::max(scale, std::fabs(a(i, k)));
    // An all-zero column leaves c(k) = 0, which FormQrFactors reads as no reflection; the
    // factoring still goes on, so the other columns of R are complete.
    if (scale == 0.0) {
      // A vanishing column: no reflection for it.
      qr.singular = true;
      c(k) = 0.0;
      d(k) = 0.0;
      continue;
    }
    for (std::int32_t i = k; i <= n; ++i) a(i, k) = a(i, k) / scale;
    double sum = 0.0;
    for (std::int32_t i = k; i <= n; ++i) sum = sum + a(i, k) * a(i, k);
    double sigma = maths::Sqrt(sum);
    // sigma takes the sign of the pivot so that the addition on the next line cannot cancel.
    if (a(k, k) < 0.0) sigma = -sigma;
    a(k, k) = a(k, k) + sigma;
    // c(k) is half the squared length of the vector v now in column k, so each reflection is I - v
    // v^T / c(k). Example column (3, 4): scale 4, v = (2, 1), sigma 1.25, c 2.5, d -5.
    c(k) = sigma * a(k, k);
    d(k) = -scale * sigma;
    for (std::int32_t j = k + 1; j <= n; ++j) {
      double dot = 0.0;
      for (std::int32_t i = k; i <= n; ++i) dot = dot + a(i, k) * a(i, j);
      const double tau = dot / c(k);
      for (std::int32_t i = k; i <= n; ++i) a(i, j) = a(i, j) - tau * a(i, k);
    }
  }
  // The last column gets no reflection; its diagonal is what the earlier reflections left.
  d(n) = a(n, n);
  if (d(n) == 0.0) qr.singular = true;
  return qr;
}

QrFactors FormQrFactors(const HouseholderQr& qr, std::int32_t n) {
  const QrMatrix& a = qr.a;
  const QrVector& c = qr.c;
  const QrVector& d = qr.d;
  QrFactors factors;
  QrMatrix& r = factors.r;
  QrMatrix& qt = factors.qt;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) qt(i, j) = 0.0;
    qt(i, i) = 1.0;
  }
  // Applying the reflections to the identity in order k = 1..n-1 gives Q^T; the stored vectors are
  // the scaled ones, which cancels because c(k) was formed from the same vectors.
  for (std::int32_t k = 1; k <= n - 1; ++k) {
    if (c(k) == 0.0) continue;
    for (std::int32_t j = 1; j <= n; ++j) {
      double dot = 0.0;
      for (std::int32_t i = k; i <= n; ++i) dot = dot + a(i, k) * qt(i, j);
      const double s = dot / c(k);
      for (std::int32_t i = k; i <= n; ++i) qt(i, j) = qt(i, j) - s * a(i, k);
    }
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    r(i, i) = d(i);
    for (std::int32_t j = 1; j < i; ++j) r(i, j) = 0.0;
    for (std::int32_t j = i + 1; j <= n; ++j) r(i, j) = a(i, j);
  }
  return factors;
}

void UpdateQrFactors(QrMatrix& r, QrMatrix& qt, QrVector& u, const QrVector& v, std::int32_t n) {
  // The last nonzero component of u.
  std::int32_t k = 1;
  for (std::int32_t i = n; i >= 1; --i) {
    if (u(i) != 0.0) {
      k = i;
      break;
    }
  }
  // Rotate u onto its first component, carrying R to upper Hessenberg form.
  for (std::int32_t i = k - 1; i >= 1; --i) {
    // Each rotation folds u(i+1) into u(i); the branches below form that new u(i) as the
    // hypotenuse through the smaller ratio, so the larger value is never squared.
    RotateQrRows(r, qt, i, u(i), -u(i + 1), n);
    if (u(i) == 0.0) {
      u(i) = std::fabs(u(i + 1));
    } else if (std::fabs(u(i)) > std::fabs(u(i + 1))) {
      const double ratio = u(i + 1) / u(i);
      u(i) = std::fabs(u(i)) * maths::Sqrt(1.0 + ratio * ratio);
    } else {
      const double ratio = u(i) / u(i + 1);
      u(i) = std::fabs(u(i + 1)) * maths::Sqrt(1.0 + ratio * ratio);
    }
  }
  // After the rotations u is u(1) times the first unit vector, so the rank-one term changes row 1
  // of R only.
  for (std::int32_t j = 1; j <= n; ++j) r(1, j) = r(1, j) + u(1) * v(j);
  // Back to upper triangular form.
  for (std::int32_t i = 1; i <= k - 1; ++i) RotateQrRows(r, qt, i, r(i, i), -r(i + 1, i), n);
}

void RotateQrRows(QrMatrix& r, QrMatrix& qt, std::int32_t i, double a, double b, std::int32_t n) {
  double c = 0.0;
  double s = 0.0;
  // c and s come out as a/rho and b/rho with rho = sqrt(a*a + b*b), so the pair (a, -b) in rows i
  // and i+1 becomes (rho, 0); with a = b = 0, s is 1.
  if (a == 0.0) {
    c = 0.0;
    s = b < 0.0 ? -1.0 : 1.0;
  } else if (std::fabs(a) > std::fabs(b)) {
    const double t = b / a;
    c = 1.0 / maths::Sqrt(1.0 + t * t);
    if (a < 0.0) c = -c;
    s = t * c;
  } else {
    const double t = a / b;
    s = 1.0 / maths::Sqrt(1.0 + t * t);
    if (b < 0.0) s = -s;
    c = t * s;
  }
  // Columns before i are zero in both rows of R, so R is rotated from column i on; Q^T takes every
  // column.
  for (std::int32_t j = i; j <= n; ++j) {
    const double y = r(i, j);
    const double w = r(i + 1, j);
    r(i, j) = c * y - s * w;
    r(i + 1, j) = s * y + c * w;
  }
  for (std::int32_t j = 1; j <= n; ++j) {
    const double y = qt(i, j);
    const double w = qt(i + 1, j);
    qt(i, j) = c * y - s * w;
    qt(i + 1, j) = s * y + c * w;
  }
}

}  // namespace morvenda
