/*
 * Estimates means and ratios of means with 95 % intervals, both built on one shared standard
 * error, and reads percentiles from sorted lists.
 */
#include "apps/trix-sim/DuelStats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace trixsim {

namespace {

constexpr double kZ95 = 1.96;

double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

// Standard error of the mean.
double Error(const std::vector<double>& values, double mean) {
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  const auto n = static_cast<double>(values.size());
  return std::sqrt(squares / (n - 1.0) / n);
}

Interval Around(double mean, double error) { return {mean, mean - kZ95 * error, mean + kZ95 * error}; }

} // namespace

Interval MeanInterval(const std::vector<double>& values) {
  if (values.empty()) return {};
  const double mean = Mean(values);
  // One value has no spread to measure, and Error would divide by n - 1 = 0.
  if (values.size() < 2) return {mean, -INFINITY, INFINITY};
  return Around(mean, Error(values, mean));
}

Interval RatioInterval(const std::vector<double>& top, const std::vector<double>& bottom) {
  if (top.size() != bottom.size() || top.size() < 2) return {NAN, -INFINITY, INFINITY};
  const double below = Mean(bottom);
  if (below == 0.0) return {NAN, -INFINITY, INFINITY};
  const double ratio = Mean(top) / below;
  std::vector<double> residuals(top.size());
  // The choice of ratio makes the residuals average zero, hence the 0.0 below. For top {1, 3} and
  // bottom {2, 2} the ratio is 1, the residuals are -1 and 1, and the error is 1 / 2 = 0.5.
  for (std::size_t i = 0; i < top.size(); ++i) residuals[i] = top[i] - ratio * bottom[i];
  return Around(ratio, Error(residuals, 0.0) / std::abs(below));
}

// sorted must be ascending and fraction not negative. With four values, 0.5 reads index 2, while
// 1.0 gives 4, capped to 3.
double Percentile(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0.0;
  const auto index = static_cast<std::size_t>(std::min<double>(
      static_cast<double>(sorted.size() - 1), std::floor(fraction * static_cast<double>(sorted.size()))));
  return sorted[index];
}

} // namespace trixsim
