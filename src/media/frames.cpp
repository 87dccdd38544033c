/*
 * Lists the Frames of every game folder and turns ids from the page into file paths. Requests for
 * a single Frame resolve their id through `frame_file_path` first. Nothing is cached: a rename or
 * deletion is followed by a fresh reading of the folders, so the returned list shows what is on
 * disk.
 */
#include "media/frames.h"

#include "core/files.h"
#include "media/media_files.h"
#include "platform/shell.h"

namespace mirn {
namespace {

Json text_or_empty(const Json& value) { return value.is_string() ? value : Json(""); }

Json frame_entry(const GameFolder& game, const FolderListing& listing, const platform::DirectoryEntry& video,
                 const std::string& name) {
  const auto meta = read_frame_meta(video.path.parent() / media_file(name, ".json"));
  const auto& title = member(meta, "title");
  const auto& seconds = member(meta, "seconds");
  // The cover's modification time goes into its address, so a replaced cover gets a new address
  // and a browser does not show the old picture from its cache.
  const auto* cover = listing.find(name + ".jpg");
  return {
      {"id", fmt::format("{}/{}", game.id, name)},
      {"pack", game.label},
      {"title", title.is_string() && !title.get_ref<const std::string&>().empty() ? title : Json(name)},
      {"created", exact_integer(member(meta, "created")).value_or(modified_ms(video))},
      {"seconds", seconds.is_number() ? seconds.get<double>() : 0.0},
      {"source", text_or_empty(member(meta, "source"))},
      {"highlight", text_or_empty(member(meta, "highlight"))},
      {"server", text_or_empty(member(meta, "server"))},
      {"players", meta.is_object() && meta.contains("players") ? member(meta, "players") : Json::array()},
      {"bytes", video.size},
      {"video", fmt::format("/frame/{}/{}.mp4", game.id, name)},
      {"cover", cover != nullptr ? fmt::format("/frame/{}/{}.jpg?{}", game.id, name, modified_ms(*cover)) : ""},
  };
}

}  // namespace

Result<MediaLocation> frame_file_path(std::string_view id) {
  const auto parts = split_media_id(id);
  if (!parts) return fail("bad frame id");
  const auto game = find_game_folder(parts->first);
  if (!game) return fail("frame folder not found");
  return MediaLocation{frames_dir(*game), std::string(parts->second)};
}

Json frames_list() {
  auto list = Json::array();
  for (const auto& game : game_folders()) {
    const FolderListing listing(frames_dir(game.dir), {".mp4", ".jpg"});
    for (const auto& entry : listing.entries()) {
      // The listing also holds .jpg files, needed for the cover lookup; they yield no name here
      // and so do not become entries.
      const auto name = stem_with_extension(entry.name, "mp4");
      if (!name || !valid_media_name(*name)) continue;
      list.push_back(frame_entry(game, listing, entry, *name));
    }
  }
  sort_media_list(list);
  return list;
}

Result<Json> rename_frame(std::string_view id, std::string_view title) {
  const auto frame = TRY(frame_file_path(id));
  TRY(retitle_side_file(frame.file(".json"), frame.file(".mp4"), title));
  return frames_list();
}

Result<Json> delete_frame(std::string_view id) {
  const auto frame = TRY(frame_file_path(id));
  TRY(delete_media_files(frame.folder, frame.name, {".mp4", ".jpg"}));
  return frames_list();
}

Result<void> reveal_frame(std::string_view id) {
  const auto frame = TRY(frame_file_path(id));
  return platform::reveal_in_explorer(frame.file(".mp4"));
}

std::optional<std::pair<Path, std::string_view>> frame_media_path(std::string_view rest) {
  // Splitting at the last dot keeps earlier dots in the name: "game/a.b.mp4" gives the id
  // "game/a.b". The extension must be lower case.
  const auto dot = rest.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto extension = rest.substr(dot + 1);
  std::string_view type;
  if (extension == "mp4") {
    type = "video/mp4";
  } else if (extension == "jpg") {
    type = "image/jpeg";
  } else {
    return std::nullopt;
  }
  const auto frame = frame_file_path(rest.substr(0, dot));
  if (!frame) return std::nullopt;
  // The file's existence is not checked here, so a caller must expect opening it to fail. The
  // content type views a literal and stays valid after `rest` is gone.
  return std::pair(frame->file(extension == "mp4" ? FixedName(".mp4") : FixedName(".jpg")), type);
}

}  // namespace mirn
