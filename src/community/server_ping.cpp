#include "community/server_ping.h"

#include <array>
#include <charconv>
#include <limits>

#include "base/encoding.h"
#include "community/backend.h"

namespace mirn {
namespace {

constexpr std::uint16_t kDefaultPort = 25565;
constexpr auto kConnectLimit = 4000ms;
constexpr auto kTransferLimit = 5000ms;
// Each receive may wait 5 s; this bounds a server that trickles its answer a byte at a time.
constexpr auto kAnswerLimit = 15000ms;
constexpr std::size_t kMaxStatusText = 1024 * 1024;
constexpr std::size_t kMaxFavicon = 200000;
constexpr std::string_view kPngPrefix = "data:image/png;base64,";

struct Target {
  std::string host;
  std::uint16_t port = kDefaultPort;
};

/// "+25570" and "25570" read, "", "abc" and "70000" do not.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

Target find_target(std::string_view address, const SrvLookup& lookup_srv) {
  if (const auto colon = address.rfind(':'); colon != std::string_view::npos) {
    if (const auto port = parse_port(address.substr(colon + 1))) return {std::string(address.substr(0, colon)), *port};
  }
  if (auto service = lookup_srv(fmt::format("_minecraft._tcp.{}", address))) {
    return {std::move(service->host), service->port};
  }
  return {std::string(address), kDefaultPort};
}

void append_varint(std::string& out, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  do {
    auto byte = static_cast<std::uint8_t>(bits & 0x7F);
    bits >>= 7;
    if (bits != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (bits != 0);
}

void append_frame(std::string& out, std::string_view body) {
  append_varint(out, static_cast<std::int32_t>(body.size()));
  out.append(body);
}

std::string status_request(std::string_view address, std::uint16_t port) {
  const auto named = address.substr(0, address.find(':'));
  std::string handshake;
  append_varint(handshake, 0);
  append_varint(handshake, -1);
  append_varint(handshake, static_cast<std::int32_t>(named.size()));
  handshake.append(named);
  handshake.push_back(static_cast<char>(port >> 8));
  handshake.push_back(static_cast<char>(port & 0xFF));
  append_varint(handshake, 1);
  std::string out;
  append_frame(out, handshake);
  append_frame(out, std::string_view("\0", 1));
  return out;
}

/// Reads the answer through one buffer, each wait bounded, the whole answer too.
class AnswerReader {
 public:
  explicit AnswerReader(platform::TcpConnection& connection) : connection_(connection) {}

  std::optional<std::uint8_t> next() {
    if (position_ == filled_ && !fill()) return std::nullopt;
    return static_cast<std::uint8_t>(buffer_[position_++]);
  }

  std::optional<std::string> bytes(std::size_t count) {
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
      if (position_ == filled_ && !fill()) return std::nullopt;
      const auto take = std::min(count - out.size(), filled_ - position_);
      out.append(buffer_.data() + position_, take);
      position_ += take;
    }
    return out;
  }

 private:
  bool fill() {
    const auto left = kAnswerLimit - elapsed_since(start_);
    if (left <= 0ms) return false;
    const auto got = connection_.receive(buffer_, std::min(Milliseconds(kTransferLimit), left));
    if (!got || *got == 0) return false;
    position_ = 0;
    filled_ = *got;
    return true;
  }

  platform::TcpConnection& connection_;
  std::array<char, 8192> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  Instant start_ = steady_now();
};

/// A JSON integer that fits 64 signed bits; anything else is 0.
std::int64_t whole_number(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? static_cast<std::int64_t>(number)
               : 0;
  }
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

std::string text_or_empty(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

std::string favicon_of(const Json& value) {
  if (!value.is_string()) return {};
  return checked_favicon(value.get<std::string>()).value_or("");
}

/// Bytes of the character that starts `text`, which is valid UTF-8.
std::size_t character_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size());
}

std::string without_format_codes(std::string_view text) {
  constexpr std::string_view kSection = "\xC2\xA7";
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (text.starts_with(kSection)) {
      text.remove_prefix(kSection.size());
      // The code is one character, however many bytes it takes.
      if (!text.empty()) text.remove_prefix(character_length(text));
      continue;
    }
    out.push_back(text.front());
    text.remove_prefix(1);
  }
  return out;
}

std::optional<std::string> read_status_text(platform::TcpConnection& connection) {
  AnswerReader reader(connection);
  const auto next = [&] { return reader.next(); };
  if (!decode_varint(next) || !decode_varint(next)) return std::nullopt;
  const auto length = decode_varint(next);
  if (!length || *length < 1 || static_cast<std::size_t>(*length) > kMaxStatusText) return std::nullopt;
  return reader.bytes(static_cast<std::size_t>(*length));
}

ServerStatus read_status(const Json& answer, Instant start) {
  ServerStatus status;
  status.online = true;
  status.players = whole_number(member(member(answer, "players"), "online"));
  status.max_players = whole_number(member(member(answer, "players"), "max"));
  status.version = text_or_empty(member(member(answer, "version"), "name"));
  status.motd = flatten_motd(member(answer, "description"));
  status.ping_ms = elapsed_since(start).count();
  status.favicon = favicon_of(member(answer, "favicon"));
  return status;
}

}  // namespace

std::optional<std::int32_t> decode_varint(const std::function<std::optional<std::uint8_t>()>& next) {
  std::uint32_t value = 0;
  for (int index = 0; index < 5; ++index) {
    const auto byte = next();
    if (!byte) return std::nullopt;
    value |= static_cast<std::uint32_t>(*byte & 0x7F) << (7 * index);
    if ((*byte & 0x80) == 0) return static_cast<std::int32_t>(value);
  }
  return std::nullopt;
}

std::string flatten_motd(const Json& description) {
  std::string text;
  if (description.is_string()) {
    text = description.get<std::string>();
  } else if (description.is_object()) {
    text = text_or_empty(member(description, "text"));
    for (const auto& part : as_list(member(description, "extra"))) text += flatten_motd(part);
  }
  return text.empty() ? text : without_format_codes(text);
}

std::optional<std::string> checked_favicon(const std::optional<std::string>& favicon) {
  if (!favicon || !favicon->starts_with(kPngPrefix) || favicon->size() >= kMaxFavicon) return std::nullopt;
  return favicon;
}

ServerStatus ping_server(std::string_view address) { return ping_server(address, platform::lookup_srv); }

ServerStatus ping_server(std::string_view address, const SrvLookup& lookup_srv) {
  // An unset server address of the deployment: nothing to ask, and no query for an invented name.
  if (address.empty()) return {};
  const auto target = find_target(address, lookup_srv);
  const auto start = steady_now();
  auto connection = platform::connect_tcp(target.host, target.port, kConnectLimit);
  if (!connection) return {};
  if (!connection->send_all(status_request(address, target.port), kTransferLimit)) return {};
  const auto text = read_status_text(*connection);
  if (!text) return {};
  const auto answer = parse_json(*text);
  if (!answer) return {.online = true};
  return read_status(*answer, start);
}

ServerStatus brand_server_status(std::string_view server_id, std::string_view address) {
  const auto answer =
      community_get_cached("GET", fmt::format("/status?server={}", url_encode_component(server_id)), {}, false);
  if (!answer) return ping_server(address);
  if (!answer->is_object()) return {};
  return {
      .online = member(*answer, "online").is_boolean() && member(*answer, "online").get<bool>(),
      .players = whole_number(member(*answer, "players")),
      .max_players = whole_number(member(*answer, "max")),
      .version = text_or_empty(member(*answer, "version")),
      .motd = text_or_empty(member(*answer, "motd")),
      .ping_ms = whole_number(member(*answer, "latency")),
      .favicon = favicon_of(member(*answer, "favicon")),
  };
}

Json server_status_json(const ServerStatus& status) { return to_value(status); }

}  // namespace mirn
