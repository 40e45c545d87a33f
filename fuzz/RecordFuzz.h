#pragma once
// Checks one record reader against arbitrary bytes: reading never goes past the input,
// and a record that was read writes back to bytes that read back to the same record.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/wire/NetworkReader.h"
#include "net/wire/NetworkWriter.h"

namespace Corvane::fuzzing {

template <class R>
void FuzzRecord(std::span<const std::uint8_t> bytes) {
  NetworkReader reader(bytes);
  R record{};
  const bool ok = reader.Record(record);
  if (reader.Position() > bytes.size()) std::abort();
  if (!ok) return;

  NetworkWriter writer;
  if (!writer.Record(record)) std::abort();
  NetworkReader again(std::span<const std::uint8_t>(writer.Data()));
  R copy{};
  if (!again.Record(copy) || again.Remaining() != 0) std::abort();
  NetworkWriter rewritten;
  rewritten.Record(copy);
  if (rewritten.Data() != writer.Data()) std::abort();
}

} // namespace Corvane::fuzzing
