// Password hashing: published PBKDF2 vectors, the salted stored form, exact matching, and
// agreement with an independent implementation.
#include "services/crypto/CryptoUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/PythonPeer.h"

namespace trix {
namespace {

using test::Hex;

// One derivation and its expected result. The wanted key length has no field of its own, because
// it follows from the hex text. Password and salt are std::string so that they can hold NUL bytes.
struct Rfc6070Case {
  std::string password;
  std::string salt;
  int iterations;
  std::string expectedHex;
};

// The published PBKDF2-HMAC-SHA1 vectors (the 16777216-round one is left out for time).
TEST(CryptoUtilsTest, DerivationMatchesPublishedVectors) {
  // The cases vary round count, input length and output length. The last one passes explicit
  // lengths, since a std::string built from the bare literal would end at the first NUL and test
  // "pass" with "sa".
  const std::vector<Rfc6070Case> cases = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const auto& c : cases) {
    // Two hex digits stand for one byte: 40 digits ask for 20 bytes, exactly one SHA-1 block. The
    // 50-digit case asks for 25, so a second block is needed, and the 32-digit case for 16, a
    // block cut short.
    std::string out(c.expectedHex.size() / 2, '\0');
    ASSERT_TRUE(CryptoUtils::DeriveKey(c.password, reinterpret_cast<const unsigned char*>(c.salt.data()),
                                       static_cast<int>(c.salt.size()), c.iterations,
                                       reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size())));
    EXPECT_EQ(Hex(out), c.expectedHex) << c.password << " / " << c.iterations;
  }
}

// The 48 characters are the Base64 of 36 bytes: a 16-byte salt followed by a 20-byte hash.
TEST(CryptoUtilsTest, StoredFormIsSaltedAndAlways48Characters) {
  for (const std::string password : {"", "secret", "a much longer pass phrase with spaces and digits 0123456789"}) {
    const auto first = CryptoUtils::GenerateCombinedSaltAndHash(password);
    const auto second = CryptoUtils::GenerateCombinedSaltAndHash(password);
    // Both results are optional, so this has to stop the test before they are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 48u);
    // 36 bytes divide evenly into 12 groups of three, so no padding is needed.
    EXPECT_NE(first->back(), '=');
    EXPECT_NE(*first, *second) << "a fresh salt each time";
    EXPECT_TRUE(CryptoUtils::CheckPasswordsAreEqual(password, *first));
    EXPECT_TRUE(CryptoUtils::CheckPasswordsAreEqual(password, *second));
  }
}

TEST(CryptoUtilsTest, OnlyTheExactBytesMatch) {
  const std::string utf8 = "Caf\xC3\xA9-\xD9\x83\xD9\x84\xD9\x85\xD8\xA9"; // "Café-كلمة"
  const auto stored = CryptoUtils::GenerateCombinedSaltAndHash(utf8);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(CryptoUtils::CheckPasswordsAreEqual(utf8, *stored));
  // Only the case of the first letter differs.
  EXPECT_FALSE(CryptoUtils::CheckPasswordsAreEqual("caf\xC3\xA9-\xD9\x83\xD9\x84\xD9\x85\xD8\xA9", *stored));
  // The same text in Latin-1 is other bytes, so it must be refused.
  EXPECT_FALSE(CryptoUtils::CheckPasswordsAreEqual("Caf\xE9-\xD9\x83\xD9\x84\xD9\x85\xD8\xA9", *stored));
  EXPECT_FALSE(CryptoUtils::CheckPasswordsAreEqual("", *stored));
}

// ComparePassword separates a damaged stored form from a wrong password, while
// CheckPasswordsAreEqual gives false for both.
TEST(CryptoUtilsTest, UnreadableStoredFormsAreToldApart) {
  const auto good = *CryptoUtils::GenerateCombinedSaltAndHash("pw");
  // Each entry breaks one rule of the stored form. The 35-byte entry also encodes to 48
  // characters, the last being '=', so checking the text length alone would not catch it.
  const std::vector<std::string> unreadable = {
      "",
      "not base64 at all!",
      good.substr(0, 44),                                                                 // 33 bytes: too short
      CryptoUtils::Base64Encode(reinterpret_cast<const unsigned char*>(good.data()), 35), // 35 bytes
      good.substr(0, 47),                                                                 // cut inside a group
      std::string(good).replace(10, 2, "-_"),                                             // the URL alphabet
  };
  for (const auto& stored : unreadable) {
    EXPECT_EQ(CryptoUtils::ComparePassword("pw", stored), CryptoUtils::PasswordCheck::Unreadable) << stored;
    EXPECT_FALSE(CryptoUtils::CheckPasswordsAreEqual("pw", stored));
  }
  // The same stored form gives both readable outcomes, so the results above come from the damage
  // and not from the password.
  EXPECT_EQ(CryptoUtils::ComparePassword("pw", good), CryptoUtils::PasswordCheck::Equal);
  EXPECT_EQ(CryptoUtils::ComparePassword("pW", good), CryptoUtils::PasswordCheck::NotEqual);
}

// Our stored form checked by Python's hashlib, and Python's accepted by us.
TEST(CryptoUtilsTest, StoredFormAgreesWithAnIndependentImplementation) {
  if (!test::HasSystemPython()) GTEST_SKIP() << "no system Python";
  const std::string password = "p\xC3\xA4ss \xD9\x83\xD9\x84\xD9\x85\xD8\xA9";
  const auto stored = *CryptoUtils::GenerateCombinedSaltAndHash(password);
  // The script uses only double quotes because RunPython wraps it in single quotes for the shell.
  // It splits the decoded form at byte 16 and derives the hash again with 10000 rounds.
  const char* verify =
      "import sys,hashlib,base64\n"
      "pw=bytes.fromhex(sys.argv[1]); s=base64.b64decode(sys.argv[2], validate=True)\n"
      "print(\"equal\" if len(s)==36 and hashlib.pbkdf2_hmac(\"sha1\", pw, s[:16], 10000, 20)==s[16:] else "
      "\"different\")";
  EXPECT_EQ(test::RunPython(verify, Hex(password) + " " + stored), "equal");
  // A wrong password must give "different", which shows that the script really compares. A script
  // that failed would give no value and match neither word.
  EXPECT_EQ(test::RunPython(verify, Hex("pass") + " " + stored), "different");

  const char* generate =
      "import sys,hashlib,base64,os\n"
      "pw=bytes.fromhex(sys.argv[1]); salt=os.urandom(16)\n"
      "print(base64.b64encode(salt+hashlib.pbkdf2_hmac(\"sha1\", pw, salt, 10000, 20)).decode())";
  const auto foreign = test::RunPython(generate, Hex(password));
  ASSERT_TRUE(foreign);
  EXPECT_TRUE(CryptoUtils::CheckPasswordsAreEqual(password, *foreign));
}

} // namespace
} // namespace trix
