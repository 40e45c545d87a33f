/*
 * Turns a password into its stored form and checks a password against that form, using OpenSSL.
 * GenerateCombinedSaltAndHash draws a random salt, derives the key and encodes both as one text;
 * ComparePassword decodes that text, derives again with the salt found in it and compares the
 * keys. The methods keep no state between calls.
 */
#include "services/crypto/CryptoUtils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>

namespace trix {

bool CryptoUtils::DeriveKey(std::string_view password, const unsigned char* salt, int saltSize, int rounds,
                            unsigned char* out, int outSize) {
  // OpenSSL takes the length as an int, and a larger size would not survive the cast below.
  if (password.size() > static_cast<std::size_t>(INT_MAX)) return false;
  // A non-null pointer even for the empty password: some OpenSSL paths reject null.
  const char* pass = password.empty() ? "" : password.data();
  return PKCS5_PBKDF2_HMAC_SHA1(pass, static_cast<int>(password.size()), salt, saltSize, rounds, outSize, out) == 1;
}

std::string CryptoUtils::Base64Encode(const unsigned char* data, std::size_t size) {
  // Four characters for every three bytes begun: 36 bytes give 4 * (38 / 3) = 48. EVP_EncodeBlock
  // also writes a closing zero, which falls on the string's own terminator.
  std::string out(4 * ((size + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
  return out;
}

std::optional<std::string> CryptoUtils::Base64Decode(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX / 2)) return std::nullopt;
  // Strict length: the streaming decoder accepts missing padding, the stored form never lacks it.
  std::size_t significant = 0;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') ++significant;
  if (significant % 4 != 0) return std::nullopt;

  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  if (ctx == nullptr) return std::nullopt;
  // An upper bound, cut to the real length at the end: 48 characters reserve 39 bytes for 36
  // decoded ones.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  int produced = 0;
  int tail = 0;
  EVP_DecodeInit(ctx);
  const int update = EVP_DecodeUpdate(ctx, dst, &produced, reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  // A failed update skips the final step and counts as its failure too. The context is freed
  // before either result is tested, so no return leaks it.
  const int final = update < 0 ? -1 : EVP_DecodeFinal(ctx, dst + produced, &tail);
  EVP_ENCODE_CTX_free(ctx);
  if (update < 0 || final < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(produced + tail));
  return out;
}

std::optional<std::string> CryptoUtils::GenerateCombinedSaltAndHash(std::string_view password) {
  // Bytes 0 to 15 hold the salt and 16 to 35 the key; ComparePassword relies on this layout.
  std::array<unsigned char, saltLength + hashLength> combined{};
  if (RAND_bytes(combined.data(), saltLength) != 1) return std::nullopt;
  if (!DeriveKey(password, combined.data(), saltLength, iterations, combined.data() + saltLength, hashLength))
    return std::nullopt;
  std::string text = Base64Encode(combined.data(), combined.size());
  // Unlike a plain memset, this wipe is not optimised away when the buffer is no longer read.
  OPENSSL_cleanse(combined.data(), combined.size());
  return text;
}

CryptoUtils::PasswordCheck CryptoUtils::ComparePassword(std::string_view passwordToCheck,
                                                        std::string_view storedPassword) {
  const std::optional<std::string> decoded = Base64Decode(storedPassword);
  // At least 36 bytes are needed; of longer data only the first 36 count.
  if (!decoded || decoded->size() < static_cast<std::size_t>(saltLength + hashLength)) return PasswordCheck::Unreadable;
  const auto* stored = reinterpret_cast<const unsigned char*>(decoded->data());
  std::array<unsigned char, hashLength> derived{};
  // The iteration count is not part of the stored text, so changing it would make existing
  // passwords stop matching.
  if (!DeriveKey(passwordToCheck, stored, saltLength, iterations, derived.data(), hashLength))
    return PasswordCheck::Unreadable;
  // Constant time, so the comparison does not tell how many leading bytes matched.
  const bool equal = CRYPTO_memcmp(derived.data(), stored + saltLength, hashLength) == 0;
  OPENSSL_cleanse(derived.data(), derived.size());
  return equal ? PasswordCheck::Equal : PasswordCheck::NotEqual;
}

bool CryptoUtils::CheckPasswordsAreEqual(std::string_view passwordToCheck, std::string_view storedPassword) {
  return ComparePassword(passwordToCheck, storedPassword) == PasswordCheck::Equal;
}

} // namespace trix
