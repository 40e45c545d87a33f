// The metrics page: the text format a Prometheus server parses, and the bucket rule of
// histograms (a value on a bound counts in that bound's bucket).
#include <gtest/gtest.h>

#include "net/http/Metrics.h"

namespace Corvane {
namespace {

TEST(Metrics, PageHoldsEveryFamilyOnceWithItsSeriesAndEscapedLabels) {
  MetricsRegistry registry;
  // AddCounter returns the series for this name and label set, creating it on first use. The 3
  // added here and the 1 added by the repeated call below make the 4 on the page.
  registry.AddCounter("trix_b_total", "B things.", {{"outcome", "ok"}}).Inc(3);
  registry.AddCounter("trix_b_total", "B things.", {{"outcome", "bad \"x\"\\"}}).Inc();
  // Asking again gives the same series.
  registry.AddCounter("trix_b_total", "B things.", {{"outcome", "ok"}}).Inc();
  Gauge& gauge = registry.AddGauge("trix_a", "A line\nwith a break.");
  gauge.Set(2.5);
  double read = 7;
  registry.AddGaugeReading("trix_c", "Read when written.", [&read] { return read; });
  // The reading is changed after it was registered: the page must show 9, so the function is
  // called by Render and not when it is added.
  read = 9;
  // Families come out sorted by name, with trix_a first although it was added later. Series within
  // a family keep the order in which they were added: "ok" stands before "bad".
  EXPECT_EQ(registry.Render(),
            "# HELP trix_a A line\\nwith a break.\n"
            "# TYPE trix_a gauge\n"
            "trix_a 2.5\n"
            "# HELP trix_b_total B things.\n"
            "# TYPE trix_b_total counter\n"
            "trix_b_total{outcome=\"ok\"} 4\n"
            "trix_b_total{outcome=\"bad \\\"x\\\"\\\\\"} 1\n"
            "# HELP trix_c Read when written.\n"
            "# TYPE trix_c gauge\n"
            "trix_c 9\n");
}

TEST(Metrics, HistogramBucketsAreCumulativeAndABoundValueCountsInItsBucket) {
  MetricsRegistry registry;
  Histogram& h = registry.AddHistogram("trix_wait_seconds", "Waits.", {0.1, 1}, {{"kind", "x"}});
  // Two values are at or below 0.1, four at or below 1, and the +Inf bucket holds all five, the
  // same number as the count line. The sum is 0.05 + 0.1 + 0.5 + 1 + 3 = 4.65.
  for (double v : {0.05, 0.1, 0.5, 1.0, 3.0}) h.Observe(v);
  EXPECT_EQ(registry.Render(),
            "# HELP trix_wait_seconds Waits.\n"
            "# TYPE trix_wait_seconds histogram\n"
            "trix_wait_seconds_bucket{kind=\"x\",le=\"0.1\"} 2\n"
            "trix_wait_seconds_bucket{kind=\"x\",le=\"1\"} 4\n"
            "trix_wait_seconds_bucket{kind=\"x\",le=\"+Inf\"} 5\n"
            "trix_wait_seconds_sum{kind=\"x\"} 4.65\n"
            "trix_wait_seconds_count{kind=\"x\"} 5\n");
}

} // namespace
} // namespace Corvane
