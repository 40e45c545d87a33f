/*
 * Holds named metrics and renders them in the Prometheus text format. Each Add method goes through
 * Find, which returns the series for a name and label set or creates it, and then fills that
 * series with a stored value or a reading callback. Callers update stored values through the
 * reference they were given, while readings are called only during rendering. Render writes family
 * by family, and a histogram expands into bucket, sum and count samples.
 */
#include "net/http/Metrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Assert.h"

namespace Corvane {

namespace {

bool ValidName(const std::string& name) {
  // The empty test must come first, because name[0] is read right after it. Digits are refused
  // only in first place: "p99" passes, "9p" does not.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
  });
}

std::string Number(double value) {
  // The format spells these values NaN, +Inf and -Inf, which differs from what to_chars writes.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.5 gives "0.5" and 0.00005 gives "5e-05". That never exceeds 24 characters, so the buffer is
  // large enough and the error code needs no check.
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

// A raw newline would end the sample or HELP line early, so it becomes a backslash and an n.
// Double quotes are escaped only where the text itself stands in quotes, as label values do and
// help text does not.
void AppendEscaped(std::string& out, const std::string& text, bool quotes) {
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' && quotes) {
      out += "\\\"";
    } else {
      out += c;
    }
  }
}

void AppendLabels(std::string& out, const MetricLabels& labels, const std::string& extraName = {},
                  const std::string& extraValue = {}) {
  // A sample with no labels gets no braces at all.
  if (labels.empty() && extraName.empty()) return;
  out += '{';
  bool first = true;
  for (const auto& [name, value] : labels) {
    if (!first) out += ',';
    first = false;
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
  }
  if (!extraName.empty()) {
    if (!first) out += ',';
    // Appended unescaped, so extraValue must hold no quote, backslash or newline; the callers here
    // pass only Number results and "+Inf". With a label role="zone" and the extra pair le, 0.5,
    // the result is {role="zone",le="0.5"}.
    out += extraName + "=\"" + extraValue + "\"";
  }
  out += '}';
}

void AppendSample(std::string& out, const std::string& name, const MetricLabels& labels, double value,
                  const std::string& extraName = {}, const std::string& extraValue = {}) {
  out += name;
  AppendLabels(out, labels, extraName, extraValue);
  out += ' ';
  out += Number(value);
  out += '\n';
}

} // namespace

Histogram::Histogram(std::vector<double> upperBounds) : _bounds(std::move(upperBounds)) {
  // Observe does a binary search over the bounds, which works only when they ascend.
  TRIX_ASSERT(std::is_sorted(_bounds.begin(), _bounds.end()));
  // The additional last slot counts values above every bound, so there is one slot even when no
  // bounds are given.
  _counts.assign(_bounds.size() + 1, 0);
}

void Histogram::Observe(double value) {
  // lower_bound finds the first bound not less than the value, which makes each bound inclusive,
  // as "le" demands. With bounds 1, 2.5 and 5, the value 2.5 lands in slot 1 and 7 in slot 3, the
  // overflow slot.
  const auto bucket = std::lower_bound(_bounds.begin(), _bounds.end(), value) - _bounds.begin();
  ++_counts[static_cast<std::size_t>(bucket)];
  _sum += value;
  ++_count;
}

std::vector<std::uint64_t> Histogram::CumulativeCounts() const {
  std::vector<std::uint64_t> cumulative(_counts.size());
  std::uint64_t running = 0;
  for (std::size_t i = 0; i < _counts.size(); ++i) {
    // Slots hold separate counts, but the format wants running totals: 2, 0, 3 becomes 2, 2, 5.
    // The last total therefore equals the number of observations.
    running += _counts[i];
    cumulative[i] = running;
  }
  return cumulative;
}

std::vector<double> LatencyBuckets() {
  // Kept in ascending order, as the Histogram constructor asserts.
  return {0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

MetricsRegistry::Series& MetricsRegistry::Find(const std::string& name, const std::string& help, Kind kind,
                                               const MetricLabels& labels, bool& created) {
  TRIX_ASSERT(ValidName(name));
  // The label "le" is reserved because RenderFamily adds it to histogram buckets itself.
  for (const auto& label : labels) TRIX_ASSERT(ValidName(label.first) && label.first != "le");
  auto [it, isNew] = _families.try_emplace(name);
  Family& family = it->second;
  // Kind and help come from the first registration of a name; a help text passed later is ignored.
  if (isNew) {
    family.kind = kind;
    family.help = help;
  }
  // One name, one kind: a clash is a fault of the code that registers them.
  TRIX_ASSERT(family.kind == kind);
  for (Series& series : family.series) {
    if (series.labels == labels) {
      created = false;
      return series;
    }
  }
  created = true;
  // Starts with no value and no reading; the calling Add method must fill it when created is true.
  family.series.push_back(Series{labels, nullptr, nullptr, nullptr, nullptr});
  return family.series.back();
}

Counter& MetricsRegistry::AddCounter(const std::string& name, const std::string& help, const MetricLabels& labels) {
  bool created = false;
  Series& series = Find(name, help, Kind::Counter, labels, created);
  // A series that already exists must hold a stored counter; one registered through
  // AddCounterReading has none to return.
  TRIX_ASSERT(created || series.counter);
  // Allocated on its own, so the returned reference stays valid if the Series object is moved.
  if (created) series.counter = std::make_unique<Counter>();
  return *series.counter;
}

Gauge& MetricsRegistry::AddGauge(const std::string& name, const std::string& help, const MetricLabels& labels) {
  bool created = false;
  Series& series = Find(name, help, Kind::Gauge, labels, created);
  TRIX_ASSERT(created || series.gauge);
  if (created) series.gauge = std::make_unique<Gauge>();
  return *series.gauge;
}

Histogram& MetricsRegistry::AddHistogram(const std::string& name, const std::string& help,
                                         std::vector<double> upperBounds, const MetricLabels& labels) {
  bool created = false;
  Series& series = Find(name, help, Kind::Histogram, labels, created);
  // For an existing series the bounds passed now are ignored and the first ones stay.
  if (created) series.histogram = std::make_unique<Histogram>(std::move(upperBounds));
  return *series.histogram;
}

void MetricsRegistry::AddCounterReading(const std::string& name, const std::string& help, Reading reading,
                                        const MetricLabels& labels) {
  bool created = false;
  Series& series = Find(name, help, Kind::Counter, labels, created);
  // Destroys any stored counter, so a reference AddCounter gave for the same name and labels must
  // not be used afterwards. Registering a reading again replaces the earlier one.
  series.counter.reset();
  series.reading = std::move(reading);
}

void MetricsRegistry::AddGaugeReading(const std::string& name, const std::string& help, Reading reading,
                                      const MetricLabels& labels) {
  bool created = false;
  Series& series = Find(name, help, Kind::Gauge, labels, created);
  series.gauge.reset();
  series.reading = std::move(reading);
}

void MetricsRegistry::RenderFamily(std::string& out, const std::string& name, const Family& family) {
  out += "# HELP " + name + " ";
  AppendEscaped(out, family.help, false);
  out += "\n# TYPE " + name + " ";
  out += family.kind == Kind::Counter ? "counter" : family.kind == Kind::Gauge ? "gauge" : "histogram";
  out += '\n';
  for (const Series& series : family.series) {
    // The callback runs at every render, so whatever it refers to must still exist then.
    if (series.reading) {
      AppendSample(out, name, series.labels, series.reading());
    } else if (series.counter) {
      AppendSample(out, name, series.labels, series.counter->Value());
    } else if (series.gauge) {
      AppendSample(out, name, series.labels, series.gauge->Value());
    } else if (series.histogram) {
      const Histogram& h = *series.histogram;
      const auto cumulative = h.CumulativeCounts();
      // Stops one short of the cumulative counts, whose last entry has no bound and is written
      // below as "+Inf". With bounds 1 and 5 and observations 0.5, 3 and 9, the buckets read 1, 2
      // and 3.
      for (std::size_t i = 0; i < h.UpperBounds().size(); ++i) {
        AppendSample(out, name + "_bucket", series.labels, static_cast<double>(cumulative[i]), "le",
                     Number(h.UpperBounds()[i]));
      }
      AppendSample(out, name + "_bucket", series.labels, static_cast<double>(cumulative.back()), "le", "+Inf");
      AppendSample(out, name + "_sum", series.labels, h.Sum());
      AppendSample(out, name + "_count", series.labels, static_cast<double>(h.Count()));
    }
  }
}

std::string MetricsRegistry::Render() const {
  std::string out;
  for (const auto& [name, family] : _families) RenderFamily(out, name, family);
  return out;
}

} // namespace Corvane
