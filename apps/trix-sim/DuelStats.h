#pragma once
// Means with 95 % intervals over independent units (the duel's sets), the ratio of two
// paired means, and percentiles of decision times.

#include <vector>

namespace trixsim {

struct Interval {
  double mean = 0.0;
  double low = 0.0;
  double high = 0.0;
};

Interval MeanInterval(const std::vector<double>& values);
// mean(top) / mean(bottom) over the same units, its interval by the delta method.
Interval RatioInterval(const std::vector<double>& top, const std::vector<double>& bottom);
// The value below which fraction of sorted lies.
double Percentile(const std::vector<double>& sorted, double fraction);

} // namespace trixsim
