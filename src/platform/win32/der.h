#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirn::platform {

/// The numbers as unsigned big-endian bytes, without leading zeros.
struct RsaPrivateKey {
  std::string modulus;
  std::string public_exponent;
  std::string prime1;
  std::string prime2;
};

/// Reads a DER key, PKCS#8 or else PKCS#1; nothing when it is neither, or not RSA.
std::optional<RsaPrivateKey> read_rsa_private_key(std::string_view der);

}  // namespace mirn::platform
