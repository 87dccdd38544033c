#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/path.h"

namespace mirn::platform {

enum class DigestKind { kSha1, kSha256, kSha512 };

class Hasher {
 public:
  explicit Hasher(DigestKind kind);
  ~Hasher();

  void update(std::string_view bytes);
  /// The digest as lower-case hexadecimal. The hasher is spent afterwards.
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Cryptographically strong.
std::string random_bytes(std::size_t count);

/// An RSA PKCS#1 v1.5 signature over the SHA-256 of `message`. The key is DER: PKCS#8, or else PKCS#1.
Result<std::string> sign_rsa_sha256(std::string_view private_key, std::string_view message);

/// Whether `sign_rsa_sha256` can read the DER key.
bool is_rsa_private_key(std::string_view private_key);

/// Encrypts so that only this user can read it back: DPAPI on Windows, and on Linux AES-GCM under a key of mode 0600
/// that is kept in `key_folder`.
Result<std::string> protect_secret(std::string_view plain, const Path& key_folder);
Result<std::string> unprotect_secret(std::string_view sealed, const Path& key_folder);

}  // namespace mirn::platform
