/*
 * Checks the list of saved worlds and the size of a world's folder, on real files in a temporary
 * folder. Each world is a folder with a small level.dat whose modification time is set by hand,
 * since that time is what the list reports as last played and sorts by.
 */
#include "launch/worlds.h"

#include <chrono>
#include <filesystem>

#include "base/names.h"
#include "core/files.h"
#include "support/support.h"

namespace mirn {
namespace {

// Path holds UTF-8. Going through char8_t tells the standard library so; plain char would be read
// in the system's code page on Windows.
std::filesystem::path native(const Path& path) {
  const auto& text = path.text();
  return {std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size())};
}

void set_modified(const Path& file, std::int64_t unix_seconds) {
  // The file clock may count from another epoch than the system clock, so the time has to be
  // converted.
  const std::chrono::system_clock::time_point at{std::chrono::seconds(unix_seconds)};
  std::filesystem::last_write_time(native(file), std::chrono::file_clock::from_sys(at));
}

class Worlds : public TempFolderTest {
 protected:
  Path saves() const { return folder / "saves"; }

  void world(std::string_view name, std::int64_t played) {
    const auto level = saves() / must(FileName::check(name)) / "level.dat";
    must(write_file(level, "nbt"));
    // The time is set after the write, which would otherwise replace it with the present. The
    // three bytes of "nbt" count in the size test below.
    set_modified(level, played);
  }
};

TEST_F(Worlds, OnlyFoldersWithALevelFileAreListedMostRecentFirstAndTiesKeepTheirOrder) {
  world("Alt", 1'600'000'000);
  world("Neu", 1'700'000'000);
  world("Gleich", 1'600'000'000);
  world("Uralt", -100'000);
  must(create_directories(saves() / "leer"));
  must(write_file(saves() / "note.txt", "x"));
  // A folder named level.dat does not make a world.
  must(create_directories(saves() / "fake" / "level.dat"));

  const auto rows = list_worlds_in(saves());
  std::vector<std::string> order;
  for (const auto& row : rows) order.push_back(row["folder"].get<std::string>());
  ASSERT_EQ(order.size(), 4U);
  EXPECT_EQ(order[0], "Neu");
  // Equal times come in the listing's order, which is the file system's.
  const auto entries = must(platform::list_directory(saves()));
  std::vector<std::string> listed;
  for (const auto& entry : entries) {
    if (entry.name == "Alt" || entry.name == "Gleich") listed.push_back(entry.name);
  }
  EXPECT_EQ((std::vector<std::string>{order[1], order[2]}), listed);
  EXPECT_EQ(order[3], "Uralt");
  // Times are set in seconds and reported in milliseconds. Uralt lies before 1970 and is reported
  // as 0, yet still sorts last.
  EXPECT_EQ(rows[0]["played"].get<std::uint64_t>(), 1'700'000'000'000U);
  EXPECT_EQ(rows[3]["played"].get<std::uint64_t>(), 0U);
  EXPECT_EQ(rows[0]["name"], rows[0]["folder"]);
  EXPECT_EQ(to_json_text(list_worlds_in(folder / "missing")), "[]");
}

TEST_F(Worlds, TheIconIsSentBelowHalfAMebibyteOnly) {
  // Gross was played a second later than Klein, so it is row 0.
  world("Klein", 1);
  world("Gross", 2);
  must(write_file(saves() / "Klein" / "icon.png", std::string(524'287, 'p')));
  must(write_file(saves() / "Gross" / "icon.png", std::string(524'288, 'p')));
  const auto rows = list_worlds_in(saves());
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0]["icon"], "");
  const auto& icon = rows[1]["icon"].get_ref<const std::string&>();
  EXPECT_TRUE(icon.starts_with("data:image/png;base64,cHBw")) << icon.substr(0, 40);
  // Base64 turns each started group of three bytes into four characters: 524,287 bytes make
  // 174,763 groups and so 699,052 characters.
  EXPECT_EQ(icon.size(), std::string("data:image/png;base64,").size() + (524'287 + 2) / 3 * 4);
}

TEST_F(Worlds, TheSizeCountsSixFolderLevelsBelowTheWorld) {
  world("Tief", 1);
  auto deep = saves() / "Tief";
  must(write_file(deep / "region.mca", std::string(100, 'r')));
  // The file at each level has as many bytes as its level number, so a wrong depth limit shows in
  // the sum: 124 with six levels, 131 with seven.
  for (int level = 1; level <= 7; ++level) {
    deep = deep / "d";
    must(write_file(deep / "f", std::string(static_cast<std::size_t>(level), 'x')));
  }
  // level.dat, region.mca and the files one to six levels down; the seventh is too deep.
  EXPECT_EQ(folder_size(saves() / "Tief"), 3U + 100U + 1U + 2U + 3U + 4U + 5U + 6U);
}

}  // namespace
}  // namespace mirn
