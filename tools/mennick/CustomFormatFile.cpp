#include "CustomFormatFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mennick {
namespace {

constexpr size_t kKeyBytes = 32, kIvBytes = 16, kBlock = 16;
constexpr const char* kKeySetting = "TOVRIN_HALVICK_KEY";
constexpr const char* kStandardKeyText = "73918264050718293645102938475610";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs the cipher over `in` into `out`; false when OpenSSL refuses (a wrong
// key or damaged padding when decrypting).
bool runCipher(bool encrypt, const std::string& keyText, const uint8_t* iv, const uint8_t* in, size_t length,
               std::vector<uint8_t>& out) {
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto* key = reinterpret_cast<const unsigned char*>(keyText.data());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    out.resize(length + kBlock);
    int written = 0, last = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, in, static_cast<int>(length)) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1)
        return false;
    out.resize(static_cast<size_t>(written + last));
    return true;
}

bool checkKey(const std::string& keyText, std::string& error) {
    if (keyText.size() == kKeyBytes) return true;
    error = std::string("the key text of ") + kKeySetting + " must be 32 characters";
    return false;
}

}  // namespace

std::string CustomFormatKeyText() {
    const char* setting = std::getenv(kKeySetting);
    return setting && *setting ? setting : kStandardKeyText;
}

bool DecryptCustomFormats(const std::vector<uint8_t>& file, const std::string& keyText, std::string& text,
                          std::string& error) {
    text.clear();
    if (file.empty()) return true;
    if (!checkKey(keyText, error)) return false;
    if (file.size() < kIvBytes + kBlock || (file.size() - kIvBytes) % kBlock != 0) {
        error = "the custom-format file is not an encrypted format list (wrong length)";
        return false;
    }
    std::vector<uint8_t> plain;
    if (!runCipher(false, keyText, file.data(), file.data() + kIvBytes, file.size() - kIvBytes, plain)) {
        error = "the custom-format file does not decrypt with the key text in force";
        return false;
    }
    text.assign(plain.begin(), plain.end());
    return true;
}

bool EncryptCustomFormats(const std::string& text, const std::string& keyText, std::vector<uint8_t>& file,
                          std::string& error) {
    if (!checkKey(keyText, error)) return false;
    uint8_t iv[kIvBytes];
    std::vector<uint8_t> cipherText;
    if (RAND_bytes(iv, sizeof iv) != 1 ||
        !runCipher(true, keyText, iv, reinterpret_cast<const uint8_t*>(text.data()), text.size(), cipherText)) {
        error = "the format list could not be encrypted";
        return false;
    }
    file.assign(iv, iv + kIvBytes);
    file.insert(file.end(), cipherText.begin(), cipherText.end());
    return true;
}

bool ReadCustomFormatFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return true;  // no file yet: no custom formats
    if (fd < 0) {
        error = "cannot open the custom-format file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    std::vector<uint8_t> bytes;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= kMaxCustomFormatFile;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        ok = ::pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    }
    ::close(fd);
    if (!ok) {
        error = "the custom-format file " + path + " is not a readable regular file of at most 1 MiB";
        return false;
    }
    return DecryptCustomFormats(bytes, CustomFormatKeyText(), text, error);
}

}  // namespace mennick
