// Wire field types and records: widths and byte order, string and array limits, round trips,
// and cut-short or hostile input failing the read cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "net/core/Property.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/wire/NetworkReader.h"
#include "net/wire/NetworkWriter.h"

namespace Corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A record with every field kind, nested records and both kinds of arrays.
struct Sample {
  // id and error hold the same C++ type but take different routes in Serialize: id goes out packed
  // with a varying width, error as a fixed four bytes.
  std::int32_t id = 0;
  std::string name;
  bool flag = false;
  std::int32_t error = 0;
  std::uint16_t small = 0;
  std::vector<Property> properties;
  std::vector<std::int32_t> numbers;

  // One body serves both directions: with a NetworkWriter each call appends the field, with a
  // NetworkReader it fills the field in. The order of the calls is the wire layout, so moving one
  // changes the format for both sides at once.
  template <class Stream>
  bool Serialize(Stream& s) {
    // The && chain stops at the first field that fails, so later fields are neither written nor
    // read and the record as a whole reports false.
    return s.Packed(id) && s.String(name) && s.Bool(flag) && s.Int32(error) && s.UInt16(small) && s.Array(properties) &&
           s.Array(numbers);
  }
};

// Returns the bytes by value because the writer that holds them ends with this call.
Bytes Write(std::int32_t packed) {
  NetworkWriter writer;
  writer.Packed(packed);
  return writer.Data();
}

struct PackedCase {
  std::uint32_t value;
  Bytes bytes;
};

TEST(Wire, PackedIntTakesTheWidthOfItsRangeAndReadsBack) {
  // The values sit on both edges of each width: up to 240 takes one byte, up to 2287 two, up to
  // 67823 three, up to 16777215 four, and anything above five. For the two-byte form, 2287 comes
  // out as 240 + 256 * (248 - 241) + 255. The three-byte form carries the distance from 2288, so
  // 67823 leaves 65535, which is 255, 255.
  const std::vector<PackedCase> cases = {
      {0, {0}},
      {240, {240}},
      {241, {241, 1}},
      {2287, {248, 255}},
      {2288, {249, 0, 0}},
      {67823, {249, 255, 255}},
      {67824, {250, 0xF0, 0x08, 0x01}},
      {16777215, {250, 255, 255, 255}},
      {16777216, {251, 0, 0, 0, 1}},
      {0xFFFFFFFFu, {251, 255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    NetworkWriter writer;
    ASSERT_TRUE(writer.Packed(c.value));
    EXPECT_EQ(writer.Data(), c.bytes) << c.value;
    NetworkReader reader(writer.Data().data(), writer.Size());
    std::uint32_t back = 0;
    ASSERT_TRUE(reader.Packed(back)) << c.value;
    EXPECT_EQ(back, c.value);
    // Nothing left over shows that the reader took exactly as many bytes as the writer made; a
    // mismatch would shift the fields that follow in a record.
    EXPECT_EQ(reader.Remaining(), 0u);
  }
}

TEST(Wire, NegativePackedIntTravelsAsItsTwosComplementPattern) {
  // As an unsigned number -1 is 0xFFFFFFFF, so a small negative value costs the full five bytes
  // while a small positive one costs a single byte.
  EXPECT_EQ(Write(-1), (Bytes{251, 255, 255, 255, 255}));
  for (std::int32_t value :
       {-1, -10, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
    const Bytes bytes = Write(value);
    NetworkReader reader(bytes.data(), bytes.size());
    std::int32_t back = 0;
    ASSERT_TRUE(reader.Packed(back));
    EXPECT_EQ(back, value);
  }
}

TEST(Wire, FixedWidthFieldsAreLittleEndian) {
  NetworkWriter writer;
  // -2 is 0xFFFFFFFE, so its low byte 0xFE goes first; 0x1234 likewise goes out as 0x34, 0x12. A
  // bool takes one whole byte, 1 or 0.
  writer.Int32(-2);
  writer.UInt16(0x1234);
  writer.Bool(true);
  writer.Bool(false);
  EXPECT_EQ(writer.Data(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 1, 0}));
}

TEST(Wire, StringHasAByteCountAndItsLimitHoldsOnBothSides) {
  NetworkWriter writer;
  // The accented letter is two bytes in UTF-8, so two visible characters give a count of 3. The
  // count itself is two bytes, low byte first.
  ASSERT_TRUE(writer.String(std::string("h\xC3\xA9")));
  EXPECT_EQ(writer.Data(), (Bytes{3, 0, 'h', 0xC3, 0xA9}));

  NetworkWriter longest;
  // 32767 bytes is the longest string the writer takes; one more makes the call return false and
  // puts the writer into its failed state.
  EXPECT_TRUE(longest.String(std::string(32767, 'x')));
  NetworkWriter tooLong;
  EXPECT_FALSE(tooLong.String(std::string(32768, 'x')));
  EXPECT_FALSE(tooLong.Ok());
  EXPECT_FALSE(tooLong.Bool(true)) << "a failed writer stays failed";

  // A count above the limit is refused even when the bytes are there.
  Bytes big{0x00, 0x80};
  // The count bytes 0x00, 0x80 read as 0x8000, which is 32768, one above the limit. Supplying that
  // many characters rules out a short payload as the reason for the refusal.
  big.resize(2 + 32768, 'x');
  NetworkReader reader(big.data(), big.size());
  std::string text;
  EXPECT_FALSE(reader.String(text));
}

TEST(Wire, AbsentStringOrArrayArrivesEmpty) {
  NetworkWriter writer;
  // A missing string is written as a bare count of zero, just like an empty one. The difference is
  // lost on the wire, which is why the reader yields an empty string and not nullopt.
  writer.String(std::optional<std::string>());
  writer.Array(std::vector<Property>());
  EXPECT_EQ(writer.Data(), (Bytes{0, 0, 0, 0}));
  NetworkReader reader(writer.Data().data(), writer.Size());
  std::optional<std::string> text;
  // The target starts with an entry so that the test can tell replacing from appending: a
  // successful read of zero elements must clear it.
  std::vector<Property> properties{{"stale", "entry"}};
  ASSERT_TRUE(reader.String(text));
  ASSERT_TRUE(reader.Array(properties));
  EXPECT_EQ(text, std::optional<std::string>(""));
  EXPECT_TRUE(properties.empty());
}

TEST(Wire, RecordRoundTripsWithEveryFieldKind) {
  // The values lean on edges: a negative packed id, the largest 16-bit number, a property with an
  // empty first string, and a negative number inside an array.
  Sample sent{-1, "room", true, 2, 65535, {{"mode", "ranked"}, {"", "x"}}, {0, 12, -10}};
  NetworkWriter writer;
  ASSERT_TRUE(writer.Record(sent));
  NetworkReader reader(writer.Data().data(), writer.Size());
  Sample read;
  ASSERT_TRUE(reader.Record(read));
  EXPECT_EQ(read.id, -1);
  EXPECT_EQ(read.name, "room");
  EXPECT_TRUE(read.flag);
  EXPECT_EQ(read.error, 2);
  EXPECT_EQ(read.small, 65535);
  EXPECT_EQ(read.properties, sent.properties);
  EXPECT_EQ(read.numbers, sent.numbers);
  EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(Wire, ArrayOfMoreThan65535ElementsCannotBeWritten) {
  NetworkWriter writer;
  // 65535 is the largest count that fits the two-byte field. 65536 would need a 17th bit, so the
  // writer refuses the array and does not let the count wrap to zero.
  EXPECT_TRUE(writer.Array(std::vector<std::int32_t>(65535, 1)));
  NetworkWriter tooMany;
  EXPECT_FALSE(tooMany.Array(std::vector<std::int32_t>(65536, 1)));
  EXPECT_FALSE(tooMany.Ok());
}

TEST(Wire, AnElementThatCannotBeWrittenFailsTheWholeRecord) {
  // The first element is fine and the second has a 40000-byte string, above the 32767 limit. The
  // failure inside the nested record has to reach both the result of Array and the state of the
  // writer.
  std::vector<Property> properties{{"ok", "ok"}, {std::string(40000, 'n'), "v"}};
  NetworkWriter writer;
  EXPECT_FALSE(writer.Array(properties));
  EXPECT_FALSE(writer.Ok());
}

TEST(Wire, EveryCutShortPrefixOfARecordFailsCleanly) {
  // 70000 packs into four bytes, 300 into two and -1 into five, so some cuts fall in the middle of
  // a number and not just between fields.
  Sample sent{70000, "name", true, -5, 7, {{"a", "b"}}, {300, -1}};
  NetworkWriter writer;
  writer.Record(sent);
  const Bytes& whole = writer.Data();
  // The full size is left out because that read would succeed. Dropping even one byte must fail,
  // as the record ends with the five-byte form of -1.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    NetworkReader reader(whole.data(), size);
    Sample read;
    EXPECT_FALSE(reader.Record(read)) << "prefix of " << size << " bytes";
    // The position may not pass the given size, even after a failure; the bytes behind the cut do
    // exist in memory, so an overrun would otherwise go unnoticed.
    EXPECT_LE(reader.Position(), size);
  }
}

TEST(Wire, HostileInputIsRefused) {
  std::uint32_t packed = 0;
  std::string text;
  std::vector<Property> properties;
  const auto readPacked = [&](NetworkReader& r) { return r.Packed(packed); };
  const auto readString = [&](NetworkReader& r) { return r.String(text); };
  const auto readArray = [&](NetworkReader& r) { return r.Array(properties); };
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<bool(NetworkReader&)> read;
  };
  // Both packed cases carry at least four bytes after the prefix, so it is the prefix that is
  // refused and not a lack of data. The array claims 65535 elements but holds one complete
  // property, so its first element can be read before the input runs out.
  const std::vector<Case> cases = {
      {"packed prefix 252", {252, 0, 0, 0, 0}, readPacked},
      {"packed prefix 255", {255, 1, 2, 3, 4, 5}, readPacked},
      {"string longer than the payload", {10, 0, 'a', 'b'}, readString},
      {"array count far beyond the payload", {0xFF, 0xFF, 1, 0, 'a', 1, 0, 'b'}, readArray},
  };
  for (const auto& c : cases) {
    NetworkReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(c.read(reader)) << c.what;
    EXPECT_FALSE(reader.Ok()) << c.what;
    EXPECT_TRUE(properties.empty()) << "a failed array leaves the target alone: " << c.what;
  }
}

TEST(Wire, StringsMustBeWellFormedUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  // The NUL case passes its length of 5 explicitly, since building the string from the bare
  // literal would stop after "al".
  const std::vector<Case> cases = {
      {"ASCII with NUL", std::string("al\0ce", 5), true},
      {"Arabic", "\xd8\xb9\xd9\x84\xd9\x8a", true},
      {"four-byte emoji", "\xf0\x9f\x82\xa1", true},
      {"largest code point", "\xf4\x8f\xbf\xbf", true},
      {"lone continuation byte", "a\x80", false},
      {"overlong slash", "\xc0\xaf", false},
      {"overlong three-byte", "\xe0\x80\xaf", false},
      {"surrogate half", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"sequence cut at the end", "ok\xe2\x82", false},
      {"Latin-1 byte", "caf\xe9", false},
  };
  for (const auto& c : cases) {
    NetworkWriter writer;
    // The writer accepts the malformed strings too: the UTF-8 check is made on reading, so the
    // expectation below concerns the reader alone.
    ASSERT_TRUE(writer.String(c.bytes));
    NetworkReader reader(writer.Data().data(), writer.Size());
    std::string text;
    EXPECT_EQ(reader.String(text), c.valid) << c.what;
    if (c.valid) {
      EXPECT_EQ(text, c.bytes) << c.what;
    }
  }
}

TEST(Wire, OverlongPackedFormsAreAccepted) {
  // Other writers may use a wider form than needed; the value is what counts.
  const Bytes bytes{251, 5, 0, 0, 0, 250, 7, 0, 0};
  NetworkReader reader(bytes.data(), bytes.size());
  std::int32_t a = 0, b = 0;
  // 5 and 7 would each fit in one byte, yet arrive here in five and four. The second read finds
  // its prefix only if the first moved on by the width that its prefix announces.
  ASSERT_TRUE(reader.Packed(a) && reader.Packed(b));
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 7);
}

TEST(Wire, SendPlayerDataIsTwoStrings) {
  // The two strings follow each other with nothing before or between them but their own counts, 3
  // and 8.
  SendPlayerDataMessage message{"Ali", "Guest,3,"};
  NetworkWriter writer;
  writer.Record(message);
  EXPECT_EQ(writer.Data(), (Bytes{3, 0, 'A', 'l', 'i', 8, 0, 'G', 'u', 'e', 's', 't', ',', '3', ','}));
}

} // namespace
} // namespace Corvane
