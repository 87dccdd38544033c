/*
 * Lists the screenshots of all game folders and serves the page's requests for single ones.
 * `shots_list` gives each picture an id of folder and file name, and the other calls turn that id
 * back into a path through `screenshot_path`, the one place where ids are checked. Nothing is
 * remembered, so a picture deleted outside the program is noticed at the next request.
 */
#include "media/screenshots.h"

#include <array>

#include "base/encoding.h"
#include "base/text.h"
#include "core/files.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "media/media_files.h"
#include "media/media_folders.h"
#include "platform/shell.h"

namespace mirn {
namespace {

std::vector<GameFolder> screenshot_folders() { return game_sub_folders("screenshots"); }

// Looser than `valid_media_name`, because pictures may have spaces or other letters in their
// names. Separators, colons and ".." are still refused, so a part cannot lead to another folder.
bool valid_shot_part(std::string_view part) {
  return !part.empty() && part.size() < 160 && !contains(part, "..") &&
         part.find_first_of("/\\:") == std::string_view::npos;
}

bool is_screenshot_name(std::string_view name) {
  const auto lower = to_lower_ascii(name);
  return lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg");
}

// Reads the size from the file's first 24 bytes without decoding the picture. Anything that is not
// a PNG, a JPEG included, gives 0 by 0.
std::pair<std::uint32_t, std::uint32_t> png_size(const Path& file) {
  auto opened = platform::File::open(file, platform::OpenMode::kRead);
  if (!opened) return {};
  std::array<char, 24> head{};
  std::size_t filled = 0;
  // One read may return fewer bytes than asked for, so it repeats until the header is full. A file
  // that ends earlier has no size.
  while (filled < head.size()) {
    const auto read = opened->read(std::span(head).subspan(filled));
    if (!read || *read == 0) return {};
    filled += *read;
  }
  const std::string_view bytes(head.data(), head.size());
  if (bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n" || bytes.substr(12, 4) != "IHDR") return {};
  const auto number = [&](std::size_t at) {
    std::uint32_t value = 0;
    // PNG numbers have their highest byte first: 00 00 07 80 becomes 7 * 256 + 128 = 1920. The
    // cast keeps bytes from 0x80 up from turning negative.
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {number(16), number(20)};
}

Json shot_entry(const GameFolder& folder, const platform::DirectoryEntry& entry, const std::string& name) {
  const auto [width, height] = png_size(entry.path);
  return {
      {"id", fmt::format("{}/{}", folder.id, name)},
      {"pack", folder.label},
      {"file", name},
      {"taken", screenshot_taken(name)},
      {"created", modified_ms(entry)},
      {"bytes", entry.size},
      {"width", width},
      {"height", height},
      {"url", fmt::format("/shot/{}/{}", folder.id, percent_encode(name))},
  };
}

}  // namespace

std::string screenshot_taken(std::string_view file_name) {
  if (file_name.size() < 19) return {};
  const auto head = file_name.substr(0, 19);
  static constexpr std::string_view kPattern = "DDDD-DD-DD_DD.DD.DD";
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    // Only the shape is tested, not whether the date exists. Text after the 19 characters is
    // ignored, so "2025-03-14_18.22.05_1.png" gives the same time as the name without "_1".
    if (kPattern[i] == 'D' ? !is_ascii_digit(head[i]) : head[i] != kPattern[i]) return {};
  }
  return fmt::format("{} {}", head.substr(0, 10), replace_all(head.substr(11), ".", ":"));
}

Result<Path> screenshot_path(std::string_view id) {
  const auto slash = id.find('/');
  if (slash == std::string_view::npos) return fail("bad screenshot id");
  const auto folder_id = id.substr(0, slash);
  const auto file = id.substr(slash + 1);
  // Both parts are checked before the disk is touched, and the extension test keeps other files in
  // the folder out of reach.
  if (!valid_shot_part(folder_id) || !valid_shot_part(file) || !is_screenshot_name(file))
    return fail("bad screenshot id");
  for (const auto& folder : screenshot_folders()) {
    if (folder.id != folder_id) continue;
    auto path = folder.dir.child(file);
    // The first folder with this id decides; a failure inside it does not lead on to another.
    if (!path) return fail("bad screenshot id");
    if (!path_exists(*path)) return fail("this screenshot is gone");
    return std::move(*path);
  }
  return fail("screenshot folder not found");
}

Json shots_list() {
  auto list = Json::array();
  for (const auto& folder : screenshot_folders()) {
    const FolderListing listing(folder.dir);
    for (const auto& entry : listing.entries()) {
      const auto name = to_valid_utf8(entry.name);
      // Applies the same name tests as `screenshot_path`, so that a listed id is not refused for
      // its form. Folders and links are left out.
      if (!is_screenshot_name(name) || !valid_shot_part(name) || !entry.is_file() || entry.is_link) continue;
      list.push_back(shot_entry(folder, entry, name));
    }
  }
  sort_media_list(list);
  return list;
}

Result<void> open_shot(std::string_view id) { return platform::open_in_explorer(TRY(screenshot_path(id))); }

Result<void> reveal_shot(std::string_view id) { return platform::reveal_in_explorer(TRY(screenshot_path(id))); }

// The clipboard belongs to the main window's thread, so the copy goes there as the other copies do.
Result<void> copy_shot(std::string_view id) { return copy_file_to_clipboard_on_ui_thread(TRY(screenshot_path(id))); }

Result<Json> delete_shot(std::string_view id) {
  const auto path = TRY(screenshot_path(id));
  // Only a successful move leads to the new listing; otherwise the page gets the error.
  if (!platform::move_to_recycle_bin(path)) return fail("could not move the screenshot to the Recycle Bin");
  return shots_list();
}

Result<void> open_shots_folder() {
  const auto folders = screenshot_folders();
  return platform::open_in_explorer(folders.empty() ? data_dir() : folders.front().dir);
}

std::optional<std::pair<Path, std::string_view>> shot_file_for_url(std::string_view rest) {
  auto path = screenshot_path(rest);
  if (!path) return std::nullopt;
  const auto extension = path->extension();
  // `screenshot_path` lets through only ".png", ".jpg" and ".jpeg", so whatever is not PNG is
  // JPEG.
  return std::pair(std::move(*path), equals_ignore_case(extension, ".png") ? "image/png" : "image/jpeg");
}

}  // namespace mirn
