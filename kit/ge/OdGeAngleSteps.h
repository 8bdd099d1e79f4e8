#pragma once

#include <cmath>

// Visits the n + 1 angles start + sweep * i / n (i = 0..n) with their cosine
// and sine. Between visits the cosine and sine are turned on by the step's
// rotation instead of being computed anew; every sixteenth angle and the
// last are computed from the angle itself (and marked exact), so that
// rounding never builds up over more than a few steps: the turned values
// agree with the computed ones to a few units in the last place.
// visit(double t, double cosine, double sine, bool exact).
template <class Visit> void odGeVisitAngleSteps(double start, double sweep, int n, Visit&& visit) {
  constexpr int kFresh = 16;
  const double step = sweep / double(n);
  const double stepCos = std::cos(step), stepSin = std::sin(step);
  double c = 1, s = 0;
  for (int i = 0; i <= n; ++i) {
    const double t = start + sweep * double(i) / double(n);
    const bool exact = i % kFresh == 0 || i == n;
    if (exact) {
      c = std::cos(t);
      s = std::sin(t);
    } else {
      const double turned = c * stepCos - s * stepSin;
      s = s * stepCos + c * stepSin;
      c = turned;
    }
    visit(t, c, s, exact);
  }
}
