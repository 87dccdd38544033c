#include "config/config_json.h"

#include <charconv>
#include <cmath>

#include "base/text.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxDepth = 127;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// to_chars gives the shortest digits that read back the same; only the notation around them is ours.
std::string float_text(double number) {
  if (!std::isfinite(number)) return "null";
  if (number == 0) return std::signbit(number) ? "-0.0" : "0.0";

  std::array<char, 64> buffer{};
  const auto end =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::abs(number), std::chars_format::scientific).ptr;
  const std::string_view scientific(buffer.data(), end);
  const auto e = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  const auto exponent_text = scientific.substr(e + 1);
  std::from_chars(exponent_text.data() + (exponent_text[0] == '+'), exponent_text.data() + exponent_text.size(),
                  exponent);

  std::string text = number < 0 ? "-" : "";
  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() < whole) digits.append(whole - digits.size(), '0');
      text += digits.substr(0, whole) + '.' + (digits.size() > whole ? digits.substr(whole) : "0");
    }
  } else {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += '.' + digits.substr(1);
    text += fmt::format("e{}{}", exponent < 0 ? '-' : '+', std::abs(exponent));
  }
  return text;
}

void append_string(std::string& out, std::string_view text) {
  const auto valid = is_valid_utf8(text) ? std::string() : to_valid_utf8(text);
  if (!valid.empty()) text = valid;
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

class Writer {
 public:
  explicit Writer(JsonLayout layout) : pretty_(layout == JsonLayout::kPretty) {}

  void value(const Json& value, std::size_t depth) {
    switch (value.type()) {
      case Json::value_t::object:
        return object(value.get_ref<const Json::object_t&>(), depth);
      case Json::value_t::array:
        return array(value.get_ref<const Json::array_t&>(), depth);
      case Json::value_t::string:
        return append_string(out_, value.get_ref<const std::string&>());
      case Json::value_t::number_float:
        out_ += float_text(value.get<double>());
        return;
      case Json::value_t::number_integer:
        out_ += fmt::to_string(value.get<std::int64_t>());
        return;
      case Json::value_t::number_unsigned:
        out_ += fmt::to_string(value.get<std::uint64_t>());
        return;
      case Json::value_t::boolean:
        out_ += value.get<bool>() ? "true" : "false";
        return;
      default:
        out_ += "null";
        return;
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void object(const Json::object_t& members, std::size_t depth) {
    if (members.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [key, member] : members) {
      entry_start(first, depth + 1);
      append_string(out_, key);
      out_ += pretty_ ? ": " : ":";
      value(member, depth + 1);
    }
    close('}', depth);
  }

  void array(const Json::array_t& items, std::size_t depth) {
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const auto& item : items) {
      entry_start(first, depth + 1);
      value(item, depth + 1);
    }
    close(']', depth);
  }

  void entry_start(bool& first, std::size_t depth) {
    if (!first) out_ += ',';
    first = false;
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * depth, ' ');
  }

  void close(char bracket, std::size_t depth) {
    if (pretty_) {
      out_ += '\n';
      out_.append(2 * depth, ' ');
    }
    out_ += bracket;
  }

  bool pretty_;
  std::string out_;
};

std::size_t depth_of(const Json& value) {
  std::size_t deepest = 0;
  if (value.is_object()) {
    for (const auto& [key, member] : value.get_ref<const Json::object_t&>())
      deepest = std::max(deepest, depth_of(member));
  } else if (value.is_array()) {
    for (const auto& item : value.get_ref<const Json::array_t&>()) deepest = std::max(deepest, depth_of(item));
  } else {
    return 0;
  }
  return deepest + 1;
}

// The place of `target` among the values of `tree`, containers before their contents, as they stand in the text.
std::optional<std::size_t> preorder_index(const Json& tree, const Json* target, std::size_t& index) {
  if (&tree == target) return index;
  ++index;
  if (tree.is_object()) {
    for (const auto& [key, member] : tree.get_ref<const Json::object_t&>()) {
      if (const auto found = preorder_index(member, target, index)) return found;
    }
  } else if (tree.is_array()) {
    for (const auto& item : tree.get_ref<const Json::array_t&>()) {
      if (const auto found = preorder_index(item, target, index)) return found;
    }
  }
  return std::nullopt;
}

std::size_t after_string(std::string_view text, std::size_t quote) {
  for (auto at = quote + 1; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return text.size();
}

// The offset of the value with the given place in text that is known to be valid JSON.
std::size_t offset_of_value(std::string_view text, std::size_t wanted) {
  std::vector<bool> in_object;
  bool key_next = false;
  std::size_t index = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == ',') key_next = !in_object.empty() && in_object.back();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':') {
      ++at;
    } else if (c == '}' || c == ']') {
      in_object.pop_back();
      key_next = false;
      ++at;
    } else if (key_next) {
      at = after_string(text, at);
      key_next = false;
    } else if (index++ == wanted) {
      return at;
    } else if (c == '{' || c == '[') {
      in_object.push_back(c == '{');
      key_next = c == '{';
      ++at;
    } else if (c == '"') {
      at = after_string(text, at);
    } else {
      while (at < text.size() && std::string_view(" \t\n\r,:]}").find(text[at]) == std::string_view::npos) ++at;
    }
  }
  return text.size();
}

// Where the record reader stopped, told the way the JSON reader tells a syntax error.
std::string position_of_refusal(std::string_view text, const Json& tree) {
  std::size_t index = 0;
  const auto place = preorder_index(tree, last_refused_value(), index);
  if (!place) return {};
  const auto read = text.substr(0, std::min(offset_of_value(text, *place) + 1, text.size()));
  const auto line = std::ranges::count(read, '\n') + 1;
  const auto column = read.size() - (read.rfind('\n') + 1);
  return fmt::format(" at line {} column {}", line, column);
}

}  // namespace

std::string settings_json_text(const Json& value, JsonLayout layout) {
  Writer writer(layout);
  writer.value(value, 0);
  return writer.take();
}

Result<Config> parse_config_json(std::string_view text) {
  // The JSON library would skip the mark without a word.
  if (text.starts_with(kByteOrderMark)) return fail("a byte-order mark before the JSON at line 1 column 0");
  const auto value = TRY(parse_json(text, DuplicateKeys::kKeep));
  if (depth_of(value) > kMaxDepth) return fail("JSON nested deeper than {} levels", kMaxDepth);
  auto config = config_from_value(value);
  if (!config) config.error().text += position_of_refusal(text, value);
  return config;
}

Result<Config> config_from_value(const Json& value) {
  // A record may be given as an array of its fields, but the settings themselves are always an object.
  if (!value.is_object()) return detail::invalid_type(value, "struct Config");
  return from_value<Config>(value);
}

Json config_to_value(const Config& config) { return to_value(config); }

std::string write_config_json(const Config& config) {
  return settings_json_text(config_to_value(config), JsonLayout::kPretty);
}

Result<std::vector<Profile>> profiles_from_value(const Json& value) {
  if (value.is_null()) return std::vector<Profile>();
  return from_value<std::vector<Profile>>(value);
}

Result<OverlayConfig> overlay_from_value(const Json& value) { return from_value<OverlayConfig>(value); }

Result<std::vector<Partner>> parse_partners_json(std::string_view text) {
  return partners_from_value(TRY(parse_json(text, DuplicateKeys::kKeep)));
}

Result<std::vector<Partner>> partners_from_value(const Json& value) { return from_value<std::vector<Partner>>(value); }

Json partner_to_value(const Partner& partner) { return to_value(partner); }

Json hosted_server_to_value(const HostedServer& server) { return to_value(server); }

}  // namespace mirn
