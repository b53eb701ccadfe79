/*
 * Encrypts and decrypts with AES-256-CBC through OpenSSL's EVP interface. Encoding draws a random
 * 16-byte IV, runs the shared runCipher and puts the IV in front of the result. Decoding checks
 * the length, then takes the first 16 bytes as the IV and deciphers the rest.
 */
#include "plugins/Aes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr size_t kKeyBytes = 32, kIvBytes = 16, kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Runs the cipher over `in`; nothing when OpenSSL refuses (a wrong key or
// damaged padding when decoding).
std::optional<std::string> runCipher(bool encode, std::string_view keyText, const unsigned char* iv,
                                     std::string_view in) {
  // The unique_ptr frees the context on every return path.
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytesOf(keyText), iv,
                                    encode ? 1 : 0) != 1)
    return std::nullopt;
  // One extra block leaves room for padding: a 20-byte input gets a 36-byte buffer, and encoding
  // yields 32 bytes.
  std::string out(in.size() + kBlock, '\0');
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  int written = 0, last = 0;
  if (EVP_CipherUpdate(context.get(), target, &written, bytesOf(in), static_cast<int>(in.size())) !=
          1 ||
      EVP_CipherFinal_ex(context.get(), target + written, &last) != 1)
    return std::nullopt;
  // The buffer is cut down to the bytes actually produced by the update and final steps.
  out.resize(static_cast<size_t>(written + last));
  return out;
}

}  // namespace

std::optional<std::string> AESEncode(std::string_view data, std::string_view keyText) {
  unsigned char iv[kIvBytes];
  // The key length is checked before an IV is drawn; if RAND_bytes fails, the result is also
  // nothing.
  if (keyText.size() != kKeyBytes || RAND_bytes(iv, sizeof iv) != 1) return std::nullopt;
  std::optional<std::string> cipherText = runCipher(true, keyText, iv, data);
  if (!cipherText) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(iv), kIvBytes) + *cipherText;
}

std::optional<std::string> AESDecode(std::string_view data, std::string_view keyText) {
  // The shortest valid input is 32 bytes (the IV plus one padded block), and the part after the IV
  // must be a whole number of blocks: 47 bytes is rejected, 48 accepted.
  if (keyText.size() != kKeyBytes || data.size() < kIvBytes + kBlock ||
      (data.size() - kIvBytes) % kBlock != 0)
    return std::nullopt;
  // The IV is read straight from the first 16 bytes of the data.
  return runCipher(false, keyText, bytesOf(data), data.substr(kIvBytes));
}
