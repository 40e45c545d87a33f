#pragma once
// Password hashing for the account database: PBKDF2-HMAC-SHA1 with a random
// salt, stored as Base64(salt || derived key).

#include <optional>
#include <string>
#include <string_view>

namespace trix {

class CryptoUtils {
 public:
  static constexpr int saltLength = 16;
  static constexpr int hashLength = 20;
  static constexpr int iterations = 10000;

  enum class PasswordCheck { Equal, NotEqual, Unreadable };

  // The stored form for a new password (48 characters); absent only when the
  // secure random source fails.
  static std::optional<std::string> GenerateCombinedSaltAndHash(std::string_view password);

  // True when passwordToCheck derives to the stored key under the stored salt.
  // An unreadable stored form is never equal.
  static bool CheckPasswordsAreEqual(std::string_view passwordToCheck, std::string_view storedPassword);

  // As above, but tells an unreadable stored form (not Base64, too short) apart,
  // so the database can treat it as a fault instead of a wrong password.
  static PasswordCheck ComparePassword(std::string_view passwordToCheck, std::string_view storedPassword);

  // The raw derivation, exposed for tests and the benchmark floor.
  static bool DeriveKey(std::string_view password, const unsigned char* salt, int saltSize, int rounds,
                        unsigned char* out, int outSize);

  static std::string Base64Encode(const unsigned char* data, std::size_t size);
  static std::optional<std::string> Base64Decode(std::string_view text);
};

} // namespace trix
