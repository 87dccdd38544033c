/*
 * Hashing, random bytes, RSA signatures and the sealing of secrets, built on two Windows services:
 * CNG for the first three and DPAPI for the last. Algorithm providers are opened on first use and
 * kept for the life of the process, while hashes and keys are created per use and destroyed by
 * their owners. Signing runs from the parsed key through a CNG key blob to an imported handle,
 * which then signs the message's SHA-256 digest. A provider, hasher or random source that fails
 * ends the process; key, signing and sealing failures go back to the caller as results.
 */
#include "platform/crypto.h"

#include <windows.h>
// After windows.h, which these need.
#include <bcrypt.h>
#include <dpapi.h>

#include <cstdlib>

#include "base/encoding.h"
#include "platform/win32/der.h"
#include "platform/win32/os_error.h"

namespace mirn::platform {
namespace {

// Negative NTSTATUS values are warnings and errors; zero and the positive, informational ones
// count as success.
bool succeeded(NTSTATUS status) { return status >= 0; }

/// Opened once and shared: CNG lets any thread use a provider.
BCRYPT_ALG_HANDLE provider(const wchar_t* algorithm) {
  BCRYPT_ALG_HANDLE handle = nullptr;
  if (!succeeded(BCryptOpenAlgorithmProvider(&handle, algorithm, nullptr, 0))) std::abort();
  return handle;
}

BCRYPT_ALG_HANDLE digest_provider(DigestKind kind) {
  // Function-local statics are initialised once even when threads race here. The first call opens
  // all three providers, whichever kind it asks for.
  static const auto sha1 = provider(BCRYPT_SHA1_ALGORITHM);
  static const auto sha256 = provider(BCRYPT_SHA256_ALGORITHM);
  static const auto sha512 = provider(BCRYPT_SHA512_ALGORITHM);
  switch (kind) {
    case DigestKind::kSha1:
      return sha1;
    case DigestKind::kSha512:
      return sha512;
    case DigestKind::kSha256:
      break;
  }
  return sha256;
}

std::size_t digest_size(DigestKind kind) {
  switch (kind) {
    case DigestKind::kSha1:
      return 20;
    case DigestKind::kSha512:
      return 64;
    case DigestKind::kSha256:
      break;
  }
  return 32;
}

// Returns the 32 raw bytes that signing needs, whereas `Hasher::finish` returns hex.
std::string sha256_bytes(std::string_view message) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  BCryptCreateHash(digest_provider(DigestKind::kSha256), &hash, nullptr, 0, nullptr, 0, 0);
  BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(message.data())), static_cast<ULONG>(message.size()),
                 0);
  std::string digest(32, '\0');
  BCryptFinishHash(hash, reinterpret_cast<PUCHAR>(digest.data()), 32, 0);
  BCryptDestroyHash(hash);
  return digest;
}

// Sole owner of an imported key handle; it cannot be copied, so the handle is destroyed exactly
// once.
class Key {
 public:
  explicit Key(BCRYPT_KEY_HANDLE handle) : handle_(handle) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { BCryptDestroyKey(handle_); }
  BCRYPT_KEY_HANDLE get() const { return handle_; }

 private:
  BCRYPT_KEY_HANDLE handle_;
};

/// The system's form of the key: a header, then the public exponent, modulus and the two primes, big-endian.
std::string private_key_blob(const RsaPrivateKey& key) {
  BCRYPT_RSAKEY_BLOB header{};
  header.Magic = BCRYPT_RSAPRIVATE_MAGIC;
  // CNG wants bits here but bytes in the fields below: a 256-byte modulus gives 2048.
  header.BitLength = static_cast<ULONG>(key.modulus.size() * 8);
  header.cbPublicExp = static_cast<ULONG>(key.public_exponent.size());
  header.cbModulus = static_cast<ULONG>(key.modulus.size());
  header.cbPrime1 = static_cast<ULONG>(key.prime1.size());
  header.cbPrime2 = static_cast<ULONG>(key.prime2.size());
  std::string blob(reinterpret_cast<const char*>(&header), sizeof header);
  // The parts carry no separators. CNG finds them by the header's lengths, so this order must
  // stay.
  return blob + key.public_exponent + key.modulus + key.prime1 + key.prime2;
}

// Seals or opens with DPAPI under the current user's account, so another user's login cannot
// normally open the result. UI_FORBIDDEN makes the call fail where it would otherwise show a
// prompt.
Result<std::string> data_blob_call(std::string_view input, bool protect) {
  DATA_BLOB in{static_cast<DWORD>(input.size()), reinterpret_cast<BYTE*>(const_cast<char*>(input.data()))};
  DATA_BLOB out{};
  const auto done = protect
                        ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                        : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  if (!done) return os_failure();
  std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
  // When unsealing, this buffer holds the plain secret, so it is wiped before its memory goes back
  // to the heap. DPAPI allocates it, and the caller must release it with LocalFree.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return result;
}

}  // namespace

struct Hasher::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  DigestKind kind;
};

Hasher::Hasher(DigestKind kind) : state_(std::make_unique<State>()) {
  state_->kind = kind;
  if (!succeeded(BCryptCreateHash(digest_provider(kind), &state_->hash, nullptr, 0, nullptr, 0, 0))) std::abort();
}

Hasher::~Hasher() {
  if (state_->hash) BCryptDestroyHash(state_->hash);
}

void Hasher::update(std::string_view bytes) {
  // One call takes at most 4 GiB.
  while (!bytes.empty()) {
    // Pieces of 1 GiB keep the length within a ULONG: 2.5 GiB goes in as 1, 1 and 0.5 GiB. The
    // digest does not depend on where the input is split.
    const auto size = std::min<std::size_t>(bytes.size(), 1 << 30);
    BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), static_cast<ULONG>(size),
                   0);
    bytes.remove_prefix(size);
  }
}

// Returns hex, two characters per digest byte, so SHA-256 gives 64. The CNG hash is used up
// afterwards: a further digest needs a new `Hasher`.
std::string Hasher::finish() {
  std::string digest(digest_size(state_->kind), '\0');
  BCryptFinishHash(state_->hash, reinterpret_cast<PUCHAR>(digest.data()), static_cast<ULONG>(digest.size()), 0);
  return to_hex(digest);
}

std::string random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  // Without strong random numbers no key or token can be made safely, so there is no way on.
  if (count && !succeeded(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(count),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    std::abort();
  return bytes;
}

// Only parses the key. CNG does not see it until signing, so the import there can still refuse a
// key that passes here.
bool is_rsa_private_key(std::string_view private_key) { return read_rsa_private_key(private_key).has_value(); }

Result<std::string> sign_rsa_sha256(std::string_view private_key, std::string_view message) {
  const auto parsed = read_rsa_private_key(private_key);
  if (!parsed) return fail("invalid RSA private key");
  const auto blob = private_key_blob(*parsed);

  static const auto rsa = provider(BCRYPT_RSA_ALGORITHM);
  BCRYPT_KEY_HANDLE handle = nullptr;
  const auto imported =
      BCryptImportKeyPair(rsa, nullptr, BCRYPT_RSAPRIVATE_BLOB, &handle,
                          reinterpret_cast<PUCHAR>(const_cast<char*>(blob.data())), static_cast<ULONG>(blob.size()), 0);
  if (!succeeded(imported)) return status_failure("read the RSA private key", imported);
  // Takes ownership only after a successful import, so each return from here on destroys the key.
  const Key key(handle);

  auto digest = sha256_bytes(message);
  // PKCS #1 v1.5 padding embeds the hash algorithm's identifier in the signature, so this name
  // must match the digest made above.
  BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
  // An RSA signature is as long as the modulus, so a 2048-bit key needs 256 bytes.
  std::string signature(parsed->modulus.size(), '\0');
  ULONG size = 0;
  const auto signed_status = BCryptSignHash(
      key.get(), &padding, reinterpret_cast<PUCHAR>(digest.data()), static_cast<ULONG>(digest.size()),
      reinterpret_cast<PUCHAR>(signature.data()), static_cast<ULONG>(signature.size()), &size, BCRYPT_PAD_PKCS1);
  if (!succeeded(signed_status)) return status_failure("sign", signed_status);
  signature.resize(size);
  return signature;
}

// The path plays no part here or in `unprotect_secret`, because DPAPI manages its own keys.
Result<std::string> protect_secret(std::string_view plain, const Path&) { return data_blob_call(plain, true); }

Result<std::string> unprotect_secret(std::string_view sealed, const Path&) { return data_blob_call(sealed, false); }

}  // namespace mirn::platform
