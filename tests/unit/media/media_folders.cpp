/*
 * Checks how game folders get their ids and labels, and which replay ids and media names are
 * accepted. The fixture stores its profiles in the settings first, because the labels come from
 * there. The tests then create folders step by step and list again after each step, so later
 * expectations build on earlier folders.
 */
#include "media/media_folders.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;

class MediaFolders : public TempFolderTest {
 protected:
  MediaFolders() {
    auto config = default_config();
    config.profiles = {default_profile()};
    for (const auto& [id, name] : {std::pair("pack one", "First"), {"pack_one", "Second"}}) {
      auto profile = default_profile();
      profile.id = id;
      profile.name = name;
      profile.locked = false;
      config.profiles.push_back(profile);
    }
    must(replace_config(std::move(config)));
  }
};

// Joins id and label into one text, so a single matcher checks both along with the order.
std::vector<std::string> ids_and_labels(const std::vector<GameFolder>& folders) {
  std::vector<std::string> texts;
  for (const auto& folder : folders) texts.push_back(folder.id + "=" + folder.label);
  return texts;
}

TEST_F(MediaFolders, ListsInstanceFoldersWithTheirOwnersAndTheDefaultFolderLast) {
  EXPECT_THAT(ids_and_labels(game_folders()), ElementsAre("_minecraft=Minecraft Launcher"))
      << "listed even though it does not exist";
  EXPECT_EQ(game_folders().back().dir, base_dir() / ".minecraft");

  must(create_directories(instances_dir() / "pack_one"));
  // No profile belongs to this folder, so its id also serves as its label. The plain file and the
  // link made next do not appear in this listing at all.
  must(create_directories(instances_dir() / "stray"));
  must(write_file(instances_dir() / "file.txt", "x"));
  must(platform::create_link(instances_dir() / "linked", (instances_dir() / "stray").text()));
  auto folders = ids_and_labels(game_folders());
  // The last entry stays out of the sort because its place is under test; the order in which a
  // directory gives its entries is not fixed.
  std::sort(folders.begin(), folders.end() - 1);
  // Both profiles sanitize to "pack_one": the first in the settings names it.
  EXPECT_THAT(folders, ElementsAre("pack_one=First", "stray=stray", "_minecraft=Minecraft Launcher"));

  // This folder's id equals that of the default folder, which is listed last, so a search meets
  // this one first.
  must(create_directories(instances_dir() / "_minecraft"));
  EXPECT_EQ(find_game_folder("_minecraft"), instances_dir() / "_minecraft") << "the first entry of an id wins";
  EXPECT_EQ(find_game_folder("Stray"), std::nullopt) << "letter case counts";

  // Made once, but also reached through "linked", so both are listed. Folders without screenshots
  // drop out.
  must(create_directories(instances_dir() / "stray" / "screenshots"));
  auto with_screenshots = ids_and_labels(game_sub_folders("screenshots"));
  std::sort(with_screenshots.begin(), with_screenshots.end());
  EXPECT_THAT(with_screenshots, ElementsAre("linked=linked", "stray=stray")) << "a link counts for the media of a kind";
}

TEST_F(MediaFolders, ResolvesReplayIds) {
  const auto minecraft = base_dir() / ".minecraft";
  // The middle letter picks the folder: r leads to mirn/replays and c to quarlix/clips. Nothing
  // has to exist on disk for this id to resolve.
  const auto best = must(resolve_replay_id("_minecraft/r/best"));
  EXPECT_EQ(best.folder, minecraft / "mirn" / "replays");
  EXPECT_EQ(best.name, "best");
  EXPECT_EQ(must(resolve_replay_id("_minecraft/c/best")).folder, minecraft / "quarlix" / "clips");
  EXPECT_EQ(must(resolve_replay_id("_minecraft/c/best")).file(".zclip"),
            minecraft / "quarlix" / "clips" / "best.zclip");

  // In turn: an unknown letter, two letters, an empty name, a missing part, a folder that climbs
  // up, a part too many, a name that climbs up and a name of 120 characters.
  for (const std::string& id : std::vector<std::string>{"_minecraft/x/best", "_minecraft/rr/best", "_minecraft/r/",
                                                        "_minecraft/best", "../r/best", "_minecraft/r/a/b",
                                                        "_minecraft/r/..", "_minecraft/r/" + std::string(120, 'a')}) {
    EXPECT_EQ(error_of(resolve_replay_id(id)), "bad replay id") << id;
  }
  // The id is well formed here, so the error tells of the folder instead.
  EXPECT_EQ(error_of(resolve_replay_id("nosuchfolder/r/best")), "replay folder not found");
}

TEST(MediaNames, TakeAsciiNamesWithoutTwoDots) {
  // A single dot is fine and 119 characters is the longest name. Below, "con" is refused because
  // Windows reserves it for a device.
  for (const std::string& name : std::vector<std::string>{".", "a", "A-b_c.9", std::string(119, 'x')})
    EXPECT_TRUE(valid_media_name(name)) << name;
  for (const std::string& name :
       std::vector<std::string>{"", "a..b", "a b", "a/b", "a\\b", "ä", "con", std::string(120, 'x')})
    EXPECT_FALSE(valid_media_name(name)) << name;
}

}  // namespace
}  // namespace mirn
