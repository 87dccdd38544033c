#include "platform/crypto.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "base/encoding.h"
#include "platform/files.h"
#include "platform/linux/os_error.h"

namespace mirn::platform {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr char kSealVersion = 1;

const EVP_MD* digest_of(DigestKind kind) {
  switch (kind) {
    case DigestKind::kSha1:
      return EVP_sha1();
    case DigestKind::kSha256:
      return EVP_sha256();
    case DigestKind::kSha512:
      return EVP_sha512();
  }
  return EVP_sha256();
}

std::string openssl_error() {
  const auto code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown failure";
  std::array<char, 256> text{};
  ERR_error_string_n(code, text.data(), text.size());
  return text.data();
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)>;

Result<std::string> read_key(const Path& file) {
  auto opened = TRY(File::open(file, OpenMode::kRead));
  std::string key(kKeyBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < key.size()) {
    const auto count = TRY(opened.read(std::span(key).subspan(filled)));
    if (count == 0) break;
    filled += count;
  }
  if (filled != kKeyBytes) return fail("the key file {} is damaged", file);
  key.resize(kKeyBytes);
  // Whoever copied the folder may have widened the mode; the key is for this user only.
  if (fchmod(static_cast<int>(opened.handle().value()), 0600) != 0) return os_failure();
  return key;
}

// A new key is written beside its place and linked there, so a reader never sees half a key and two
// processes that create one at the same time end up with the same.
Result<std::string> create_key(const Path& file) {
  const auto draft = file.with_suffix(".new");
  std::ignore = remove_file(draft);
  const int fd = open(draft.text().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return os_failure();
  File key_file{Handle(fd)};
  const auto key = random_bytes(kKeyBytes);
  auto written = key_file.write(key);
  if (written) written = key_file.sync();
  key_file.close();
  if (written && link(draft.text().c_str(), file.text().c_str()) != 0 && errno != EEXIST) written = os_failure();
  std::ignore = remove_file(draft);
  TRY(written);
  return read_key(file);
}

Result<std::string> secret_key(const Path& key_folder) {
  if (mkdir(key_folder.text().c_str(), 0700) != 0 && errno != EEXIST) return os_failure();
  const auto file = key_folder / "secret.key";
  auto key = read_key(file);
  if (failed_with(key, Cause::kNotFound)) return create_key(file);
  return key;
}

}  // namespace

struct Hasher::State {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

Hasher::Hasher(DigestKind kind) : state_(std::make_unique<State>()) {
  // Only a lack of memory fails here, which the launcher cannot go on from anyway.
  if (!state_->context || EVP_DigestInit_ex(state_->context.get(), digest_of(kind), nullptr) != 1) {
    throw std::runtime_error("could not start a digest: " + openssl_error());
  }
}

Hasher::~Hasher() = default;

void Hasher::update(std::string_view bytes) { EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()); }

std::string Hasher::finish() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context.get(), digest.data(), &length);
  return to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

std::string random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (count > 0 && RAND_bytes(bytes_of(bytes), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the system has no random numbers: " + openssl_error());
  }
  return bytes;
}

bool is_rsa_private_key(std::string_view private_key) {
  const unsigned char* der = bytes_of(private_key);
  const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
      d2i_AutoPrivateKey(nullptr, &der, static_cast<long>(private_key.size())), EVP_PKEY_free);
  return key && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA;
}

Result<std::string> sign_rsa_sha256(std::string_view private_key, std::string_view message) {
  const unsigned char* der = bytes_of(private_key);
  // The automatic reader takes PKCS#8 and the traditional PKCS#1 form alike.
  const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
      d2i_AutoPrivateKey(nullptr, &der, static_cast<long>(private_key.size())), EVP_PKEY_free);
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
    return fail("the private key could not be read: {}", openssl_error());
  }
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t length = 0;
  if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, bytes_of(message), message.size()) != 1) {
    return fail("could not sign: {}", openssl_error());
  }
  std::string signature(length, '\0');
  if (EVP_DigestSign(context.get(), bytes_of(signature), &length, bytes_of(message), message.size()) != 1) {
    return fail("could not sign: {}", openssl_error());
  }
  signature.resize(length);
  return signature;
}

// A sealed secret is a version byte, the nonce, the cipher text and the tag; the version byte is authenticated too.
Result<std::string> protect_secret(std::string_view plain, const Path& key_folder) {
  const auto key = TRY(secret_key(key_folder));
  const auto nonce = random_bytes(kNonceBytes);
  std::string sealed = kSealVersion + nonce;
  sealed.resize(1 + kNonceBytes + plain.size() + kTagBytes);
  const CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int length = 0;
  int final_length = 0;
  auto* cipher_text = bytes_of(sealed) + 1 + kNonceBytes;
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes_of(nonce)) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, bytes_of(sealed), 1) != 1 ||
      EVP_EncryptUpdate(context.get(), cipher_text, &length, bytes_of(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), cipher_text + length, &final_length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher_text + plain.size()) != 1) {
    return fail("could not protect the secret: {}", openssl_error());
  }
  return sealed;
}

Result<std::string> unprotect_secret(std::string_view sealed, const Path& key_folder) {
  if (sealed.size() < 1 + kNonceBytes + kTagBytes || sealed[0] != kSealVersion) {
    return fail("the protected secret is damaged");
  }
  const auto key = TRY(secret_key(key_folder));
  const auto nonce = sealed.substr(1, kNonceBytes);
  const auto cipher_text = sealed.substr(1 + kNonceBytes, sealed.size() - 1 - kNonceBytes - kTagBytes);
  std::string tag(sealed.substr(sealed.size() - kTagBytes));
  std::string plain(cipher_text.size(), '\0');
  const CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int length = 0;
  int final_length = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes_of(nonce)) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &length, bytes_of(sealed), 1) != 1 ||
      EVP_DecryptUpdate(context.get(), bytes_of(plain), &length, bytes_of(cipher_text),
                        static_cast<int>(cipher_text.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), bytes_of(plain) + length, &final_length) != 1) {
    ERR_clear_error();
    return fail("the protected secret is damaged or belongs to another key");
  }
  return plain;
}

}  // namespace mirn::platform
