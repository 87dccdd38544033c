#include "config/brand_and_shop_files.h"

#include "core/files.h"
#include "core/paths.h"
#include "platform/clock.h"

namespace mirn {

void write_brand_file(std::string_view brand) {
  Json file = Json::object();
  file["brand"] = brand == "tesmoor" ? "tesmoor" : "quarlix";
  file["updated"] = unix_time_ms();
  std::ignore = write_file_atomic(data_dir() / "brand.json", file);
}

Result<void> write_shop_settings(const Path& instance_folder, bool coin_advancements) {
  Json file = Json::object();
  file["coinAdvancements"] = coin_advancements;
  file["updated"] = unix_time_ms();
  return write_file_atomic(instance_folder / "quarlix" / "launcher-shop-settings.json", file);
}

}  // namespace mirn
