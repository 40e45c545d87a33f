#pragma once
// The numbers a server exposes to a monitoring system: counters, gauges and histograms,
// grouped in families by name and written in the Prometheus text format.
//
// Every series is created once (at start, by the server and each addon) and then only
// touched through the reference it got back: an increment is one addition, no look-up,
// so the hot path pays nothing for a metric. Asking again for a series that exists gives
// the same one. Label values must come from fixed sets chosen by the code (an outcome, a
// transport): never a player's name or an address, which would also make the page grow
// without bound. Everything runs on the server's loop thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

using MetricLabels = std::vector<std::pair<std::string, std::string>>;

class Counter {
 public:
  void Inc(double by = 1.0) { _value += by; }
  double Value() const { return _value; }

 private:
  double _value = 0;
};

class Gauge {
 public:
  void Set(double value) { _value = value; }
  void Inc(double by = 1.0) { _value += by; }
  void Dec(double by = 1.0) { _value -= by; }
  double Value() const { return _value; }

 private:
  double _value = 0;
};

// Observations counted per bucket; a value falls in the first bucket whose upper bound
// is at or above it ("le"), and always in +Inf.
class Histogram {
 public:
  explicit Histogram(std::vector<double> upperBounds);
  void Observe(double value);
  const std::vector<double>& UpperBounds() const { return _bounds; }
  // Cumulative counts per bound, then the +Inf count last.
  std::vector<std::uint64_t> CumulativeCounts() const;
  double Sum() const { return _sum; }
  std::uint64_t Count() const { return _count; }

 private:
  std::vector<double> _bounds;
  std::vector<std::uint64_t> _counts; // one per bound, and one past the last
  double _sum = 0;
  std::uint64_t _count = 0;
};

// Bucket bounds for latencies, from 50 microseconds to 10 seconds.
std::vector<double> LatencyBuckets();

class MetricsRegistry {
 public:
  using Reading = std::function<double()>;

  Counter& AddCounter(const std::string& name, const std::string& help, const MetricLabels& labels = {});
  Gauge& AddGauge(const std::string& name, const std::string& help, const MetricLabels& labels = {});
  Histogram& AddHistogram(const std::string& name, const std::string& help, std::vector<double> upperBounds,
                          const MetricLabels& labels = {});
  // Series read when the page is written: a count kept elsewhere, a size of a list.
  // The reading must stay valid as long as the registry.
  void AddCounterReading(const std::string& name, const std::string& help, Reading reading,
                         const MetricLabels& labels = {});
  void AddGaugeReading(const std::string& name, const std::string& help, Reading reading,
                       const MetricLabels& labels = {});

  // Off: parts that pay for a metric beyond an addition (a clock read per move) skip it.
  void SetEnabled(bool enabled) { _enabled = enabled; }
  bool Enabled() const { return _enabled; }

  // The whole page, families in name order.
  std::string Render() const;

  // Content type of the page.
  static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

 private:
  enum class Kind { Counter, Gauge, Histogram };
  struct Series {
    MetricLabels labels;
    std::unique_ptr<Counter> counter;
    std::unique_ptr<Gauge> gauge;
    std::unique_ptr<Histogram> histogram;
    Reading reading;
  };
  struct Family {
    Kind kind = Kind::Counter;
    std::string help;
    std::deque<Series> series;
  };
  Series& Find(const std::string& name, const std::string& help, Kind kind, const MetricLabels& labels, bool& created);
  static void RenderFamily(std::string& out, const std::string& name, const Family& family);

  std::map<std::string, Family> _families;
  bool _enabled = true;
};

} // namespace Corvane
