#include "platform/win32/der.h"

#include <cstdint>

namespace mirn::platform {
namespace {

constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kOctetString = 0x04;
constexpr unsigned char kObjectId = 0x06;
constexpr unsigned char kSequence = 0x30;
// 1.2.840.113549.1.1.1
constexpr std::string_view kRsaEncryption = "\x2a\x86\x48\x86\xf7\x0d\x01\x01\x01";

/// Reads one element after another from the bytes.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool empty() const { return rest_.empty(); }
  std::optional<unsigned char> peek_tag() const {
    return rest_.empty() ? std::nullopt : std::optional(static_cast<unsigned char>(rest_[0]));
  }

  /// The contents of the next element, when it has this tag.
  std::optional<std::string_view> take(unsigned char tag) {
    if (rest_.size() < 2 || static_cast<unsigned char>(rest_[0]) != tag) return std::nullopt;
    std::size_t length = static_cast<unsigned char>(rest_[1]);
    std::size_t header = 2;
    if (length & 0x80) {
      const auto count = length & 0x7f;
      if (count == 0 || count > 4 || rest_.size() < 2 + count) return std::nullopt;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | static_cast<unsigned char>(rest_[2 + i]);
      header += count;
    }
    if (rest_.size() - header < length) return std::nullopt;
    const auto contents = rest_.substr(header, length);
    rest_.remove_prefix(header + length);
    return contents;
  }

  std::optional<std::string> take_unsigned() {
    auto number = take(kInteger);
    if (!number || number->empty() || (static_cast<unsigned char>(number->front()) & 0x80)) return std::nullopt;
    while (number->size() > 1 && number->front() == '\0') number->remove_prefix(1);
    return std::string(*number);
  }

 private:
  std::string_view rest_;
};

std::optional<RsaPrivateKey> read_pkcs1(std::string_view der) {
  Reader outer(der);
  const auto sequence = outer.take(kSequence);
  if (!sequence || !outer.empty()) return std::nullopt;
  Reader fields(*sequence);
  const auto version = fields.take_unsigned();
  auto modulus = fields.take_unsigned();
  auto exponent = fields.take_unsigned();
  const auto private_exponent = fields.take_unsigned();
  auto prime1 = fields.take_unsigned();
  auto prime2 = fields.take_unsigned();
  if (!version || *version != std::string(1, '\0') || !modulus || !exponent || !private_exponent || !prime1 || !prime2)
    return std::nullopt;
  return RsaPrivateKey{std::move(*modulus), std::move(*exponent), std::move(*prime1), std::move(*prime2)};
}

std::optional<std::string_view> pkcs8_contents(std::string_view der) {
  Reader outer(der);
  const auto sequence = outer.take(kSequence);
  if (!sequence) return std::nullopt;
  Reader fields(*sequence);
  if (!fields.take_unsigned()) return std::nullopt;
  if (fields.peek_tag() != kSequence) return std::nullopt;
  Reader algorithm(*fields.take(kSequence));
  if (algorithm.take(kObjectId) != kRsaEncryption) return std::nullopt;
  return fields.take(kOctetString);
}

}  // namespace

std::optional<RsaPrivateKey> read_rsa_private_key(std::string_view der) {
  if (const auto inner = pkcs8_contents(der)) return read_pkcs1(*inner);
  return read_pkcs1(der);
}

}  // namespace mirn::platform
