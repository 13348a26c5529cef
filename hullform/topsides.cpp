#include "hullform/topsides.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hullform/main_section.h"
#include "model/point_grid.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/checked_maths.h"
#include "platform/floating_point_check.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

// Curve 2. Returns false when it needs an inflection point.
bool FitMainTopsides(MainSectionRecord& section, double b, double T, double N) {
  auto& coef = section.SectionCoef;
  const auto [c1, c2, c3, c4, k] = ReadSectionCurve(section, 1);
  const double halfBdeck = section.HalfBdeck;
  const double deckDepth = section.DeckDepth;

  // Frame coordinates of the deck edge (HalfBdeck, DeckDepth).
  const double tau = ((b - halfBdeck) * b + deckDepth * T) / N;
  const double q = ((deckDepth - T) * b + halfBdeck * T) / N;
  // Slope R and half second derivative S that the curve needs at the DWL.
  const double S = (tau * tau) * c3 * ((3.0 + k) * k + 3.0);
  const double R = ((2.0 + k) * c1 + c2) * tau;
  section.MainTopsideFrame = tau;

  if (tau <= 0.0) {
    coef(2, 4) = S / 3.0;
    coef(2, 2) = -S / 3.0;
    coef(2, 5) = 0.0;
    coef(2, 1) = S / 3.0 + S / 3.0 + R;
    coef(2, 3) = q - coef(2, 1);
    if (coef(2, 3) <= 0.0) return true;
  }

  // Rational form with c3 = 0: p is the larger root of its quadratic.
  coef(2, 1) = q;
  coef(2, 3) = 0.0;
  const double V = (3.0 * (q - R) - S) / (q - R);
  const double rad = 0.25 * (V * V) - (3.0 * (q - R) - 2.0 * S) / (q - R);
  if (rad < 0.0) return false;
  const double p = maths::Sqrt(rad) - 0.5 * V;
  coef(2, 5) = p;
  if (p < 0.0) return false;
  coef(2, 4) = S / ((3.0 + p) * p + 3.0);
  coef(2, 2) = -coef(2, 4);
  return true;
}

// Curve 3 through the bow deck point (U, DeckDepth). Returns true when the
// cubic fallback was taken.
bool FitBowTopsides(MainSectionRecord& section, double b, double T, double N, double U) {
  auto& coef = section.SectionCoef;
  const auto [c1, c2, c3, c4, k] = ReadSectionCurve(section, 1);
  const double deckDepth = section.DeckDepth;

  const double taub = ((b - U) * b + deckDepth * T) / N;
  const double qb = ((deckDepth - T) * b + T * U) / N;
  section.BowTopsideFrame = taub;
  coef(3, 1) = qb;

  // Joining values per unit of frame value, so that taub = 0 needs no division.
  const double Rp = (2.0 + k) * c1 + c2;
  const double Sp = c3 * ((3.0 + k) * k + 3.0);

  const double Vb = (3.0 * qb - (Sp * taub + 3.0 * Rp) * taub) / (qb - Rp * taub);
  const double rad =
      0.25 * (Vb * Vb) - (3.0 * qb - taub * (2.0 * taub * Sp + 3.0 * Rp)) / (qb - Rp * taub);
  if (rad >= 0.0) {
    const double pb = maths::Sqrt(rad) - 0.5 * Vb;
    coef(3, 5) = pb;
    if (pb >= 0.0) {
      coef(3, 1) = qb;
      coef(3, 3) = 0.0;
      coef(3, 4) = (taub * taub) * Sp / ((3.0 + pb) * pb + 3.0);
      coef(3, 2) = -coef(3, 4);
      return false;
    }
  }

  coef(3, 5) = 0.0;
  const double w3 = (taub * taub) * Sp / 3.0;
  coef(3, 4) = w3;
  coef(3, 2) = -w3;
  coef(3, 1) = w3 + w3 + taub * Rp;
  coef(3, 3) = qb - coef(3, 1);
  return true;
}

// True when the cubic bow curve has a stationary offset strictly inside.
bool BowCurveBendsBack(const MainSectionRecord& section) {
  const auto [c1, c2, c3, c4, p] = ReadSectionCurve(section, 3);
  const double r = c3 / (c4 - c3);
  const double w = ((c1 - c2) / 3.0 + c3) / (c4 - c3) + r * r;
  if (w < 0.0) return false;
  const double h = maths::Sqrt(w) - r;
  return h > 0.0 && h < 1.0;
}

}  // namespace

HullStatus FitTopsides(const HullParametersRecord& hull, const StationTableRecord& stations,
                       MainSectionRecord& section, int reportUnit) {
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  const double N = b * b + T * T;

  const bool fitted = FitMainTopsides(section, b, T, N);
  CheckFloatingPoint();
  if (!fitted) {
    WriteFreeForm(kConsoleUnit, {"inflection point in topsides for given", " max. beam"});
    return HullStatus::kTopsidesInflection;
  }

  // Half-breadth of the bow deck point.
  const double halfBdeck = section.HalfBdeck;
  const double U =
      std::max(b, (halfBdeck - b) / stations.SectionScale(kBowStation) + b) * hull.ForeshipFactor;
  CheckFloatingPoint();
  if (U > 3.0 * halfBdeck) {
    WriteFreeForm(kConsoleUnit, {"Foreship too narrow because of given AWL and LCF"});
    return HullStatus::kForeshipTooNarrow;
  }

  if (FitBowTopsides(section, b, T, N, U) && BowCurveBendsBack(section)) {
    constexpr const char* kLine1 = "* Warning! unrealistic curvature in topsides at bow *";
    constexpr const char* kLine2 = "*          for given U_SEC, Bdeck and LCF           *";
    WriteFreeForm(kConsoleUnit, {kLine1, kLine2});
    WriteFreeForm(reportUnit, {});
    WriteFreeForm(reportUnit, {kLine1, kLine2});
  }
  return HullStatus::kSuccess;
}

}  // namespace morvenda
