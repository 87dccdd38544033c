#include "config/extra.h"

#include <algorithm>

namespace mirn {
namespace {

Json::object_t& entries(Config& config) {
  if (!config.extra.is_object()) config.extra = Json::object();
  return config.extra.get_ref<Json::object_t&>();
}

}  // namespace

const Json& extra_setting(const Config& config, std::string_view key) { return member(config.extra, key); }

void set_extra_setting_value(Config& config, std::string_view key, Json value) {
  auto& map = entries(config);
  const auto found = std::ranges::find(map, key, [](const auto& entry) -> std::string_view { return entry.first; });
  if (found != map.end()) {
    found->second = std::move(value);
  } else {
    map.emplace_back(std::string(key), std::move(value));
  }
}

void remove_extra_setting(Config& config, std::string_view key) {
  auto& map = entries(config);
  const auto found = std::ranges::find(map, key, [](const auto& entry) -> std::string_view { return entry.first; });
  if (found == map.end()) return;
  // The keys are const, so the map is built again rather than assigned in place.
  Json::object_t kept;
  kept.reserve(map.size() - 1);
  for (auto entry = map.begin(); entry != map.end() - 1; ++entry) {
    auto& source = entry == found ? map.back() : *entry;
    kept.emplace_back(source.first, std::move(source.second));
  }
  map = std::move(kept);
}

}  // namespace mirn
