// The per-contract and per-game JSON lines.
#include "apps/common/ContractJson.h"

#include <sstream>

namespace trix::cli {
namespace {

// Puts a comma before each value but the first, so an empty span gives "[]".
void WriteList(std::ostringstream& out, std::span<const int> values) {
  out << '[';
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
  out << ']';
}

// Also closes the object that the caller opened, with or without a seat, so it has to be the last
// thing written.
void WriteSeat(std::ostringstream& out, std::optional<int> seat) {
  if (seat) out << ",\"seat\":" << *seat;
  out << '}';
}

} // namespace

std::string ContractJson(const ContractLine& line) {
  std::ostringstream out;
  // The kingdom's name goes between the quotes unescaped, so ToString must give text without
  // quotes or backslashes.
  out << "{\"game\":" << line.game << ",\"contract\":" << line.contract << ",\"chooser\":" << line.chooser
      << ",\"kingdom\":\"" << ToString(line.kingdom) << "\",\"deal\":" << line.deal << ",\"scores\":";
  WriteList(out, line.scores);
  WriteSeat(out, line.seat);
  return out.str();
}

std::string TotalsJson(int game, std::span<const int> totals, std::optional<int> seat) {
  std::ostringstream out;
  out << "{\"game\":" << game << ",\"totals\":";
  WriteList(out, totals);
  WriteSeat(out, seat);
  return out.str();
}

} // namespace trix::cli
