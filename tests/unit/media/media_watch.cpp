#include "media/media_watch.h"

#include "core/paths.h"
#include "media/media_folders.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;

// Names too long for a short string's own buffer: a listing that ended before its loop reads freed memory.
TEST_F(TempFolderTest, MediaFingerprintNamesRecordingsAndVideosOfEachGameFolder) {
  const auto game = base_dir() / ".minecraft";
  for (const auto& [folder, name] : {std::pair(media_dir(game, "r"), "a replay with a long name.zclip"),
                                     {media_dir(game, "c"), "a clip with a long name.zclip"},
                                     {frames_dir(game), "a video with a long name.mp4"},
                                     {frames_dir(game), "a note with a long name.txt"}}) {
    must(create_directories(folder));
    must(write_file(folder / must(FileName::check(name)), "x"));
  }
  EXPECT_THAT(media_fingerprint(),
              ElementsAre("_minecraft/a clip with a long name.zclip", "_minecraft/a replay with a long name.zclip",
                          "_minecraft/a video with a long name.mp4"));
}

}  // namespace
}  // namespace mirn
