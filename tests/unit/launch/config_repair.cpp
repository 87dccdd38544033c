#include "launch/config_repair.h"

#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

class ConfigRepair : public TempFolderTest {
 protected:
  Path put(std::string_view relative, std::string_view bytes) const {
    const auto path = must(folder.descendant(relative));
    must(write_file(path, bytes));
    return path;
  }

  UiRecorder page;
};

TEST_F(ConfigRepair, ZeroFilledFilesAtAnyDepthAreMovedAsideAndReported) {
  const auto deep = put("config/a/b/c/mod.json", std::string(10, '\0'));
  put("config/a/b/c/mod.json.broken", "older copy");
  const auto kept = put("config/top.toml", std::string("\0\0x\0", 4));
  const auto aside = put("config/old.json.broken", std::string(3, '\0'));
  page.take();

  repair_broken_configs(folder / "config");

  EXPECT_FALSE(path_exists(deep));
  EXPECT_EQ(must(read_file(deep.with_suffix(".broken"))), std::string(10, '\0'));
  EXPECT_TRUE(is_file(kept));
  EXPECT_TRUE(is_file(aside));
  EXPECT_FALSE(path_exists(aside.with_suffix(".broken")));
  // Counted among every script, as a thread that an earlier test left may still tell the page something meanwhile.
  EXPECT_THAT(page.take_scripts(),
              testing::AllOf(testing::Contains(testing::HasSubstr("Repaired a broken config file")).Times(1),
                             testing::Contains(testing::HasSubstr(
                                 R"x("Repaired a broken config file: mod.json (the mod writes it new)")x"))));
}

TEST_F(ConfigRepair, OnlyFilesOfOneByteToFourMebibytesCount) {
  for (const auto& [size, repaired] : std::to_array<std::pair<std::size_t, bool>>({
           {0, false},
           {1, true},
           {kMaxRepairedConfigBytes, true},
           {kMaxRepairedConfigBytes + 1, false},
       })) {
    const auto file = put("options.txt", std::string(size, '\0'));
    repair_broken_file(file);
    EXPECT_EQ(path_exists(file.with_suffix(".broken")), repaired) << size;
    EXPECT_EQ(path_exists(file), !repaired) << size;
    must(remove_file_if_present(file.with_suffix(".broken")));
  }
  repair_broken_file(folder / "missing.txt");
  repair_broken_file(folder);
  EXPECT_TRUE(is_directory(folder));
}

}  // namespace
}  // namespace mirn
