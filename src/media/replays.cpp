/*
 * Builds the page's replay list from the files on disk and carries out its rename, delete, reveal
 * and open requests. `replays_list` goes through both recording folders of each game and makes an
 * entry for each usable ".zclip" file, adding what the ".json", video and ".png" files of the same
 * name tell. Requests for one replay get their paths from `resolve_replay_id`. A rename or delete
 * ends with a new listing, so the page receives the state after the change.
 */
#include "media/replays.h"

#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "core/files.h"
#include "core/paths.h"
#include "media/media_files.h"
#include "media/media_folders.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace mirn {
namespace {

// The replay ids that the Frames of one game folder were made from, read once per listing.
class FrameSources {
 public:
  bool has(const GameFolder& game, const std::string& replay_id) {
    // `try_emplace` adds an empty set when a game is first seen, and only then are its frame files
    // read. Both kinds of replay share the set, since the ids in it carry the kind.
    auto [found, added] = sources_.try_emplace(game.id);
    if (added) found->second = read(frames_dir(game.dir));
    return found->second.contains(replay_id);
  }

 private:
  static std::unordered_set<std::string> read(const Path& folder) {
    std::unordered_set<std::string> sources;
    // Names alone, and no index of them: nothing here looks a Frame up by name.
    const auto entries = platform::list_directory(folder, [](std::string_view) { return false; });
    // A folder that cannot be listed gives an empty set, which is kept like any other and not read
    // again for this listing.
    if (!entries) return sources;
    for (const auto& entry : *entries) {
      if (!stem_with_extension(entry.name, "json")) continue;
      const auto meta = read_frame_meta(entry.path);
      const auto& source = member(meta, "source");
      if (source.is_string()) sources.insert(source.get<std::string>());
    }
    return sources;
  }

  std::unordered_map<std::string, std::unordered_set<std::string>> sources_;
};

Json text_or_empty(const Json& value) { return value.is_string() ? value : Json(""); }

Json replay_entry(const GameFolder& game, std::string_view kind, const FolderListing& listing,
                  const platform::DirectoryEntry& recording, const std::string& name, FrameSources& frames) {
  const auto id = fmt::format("{}/{}/{}", game.id, kind, name);
  // `media_file` needs a checked name; `replays_list` has tested this one with `valid_media_name`.
  const auto meta = read_frame_meta(recording.path.parent() / media_file(name, ".json"));
  const auto& title = member(meta, "title");
  const auto& players = member(meta, "players");
  const auto created = exact_integer(member(meta, "created"));
  const auto& seconds = member(meta, "seconds");
  // When both videos exist, the ".mp4" is the one named.
  const auto video = listing.has(name + ".mp4") ? "mp4" : listing.has(name + ".avi") ? "avi" : "";
  // Built in place: a braced list would make an array for each member and search the object before each insertion,
  // a quarter of the listing's work.
  Json entry = Json::object();
  // `emplace_back` on the member list does not look for an existing key, so the keys below must
  // stay distinct.
  auto& members = entry.get_ref<Json::object_t&>();
  members.reserve(14);  // One per member below.
  members.emplace_back("id", id);
  members.emplace_back("pack", game.label);
  members.emplace_back("packFolder", game.id);
  // A missing, empty or non-text title falls back to the file name, so the page has something to
  // show.
  members.emplace_back("title", title.is_string() && !title.get_ref<const std::string&>().empty() ? title : Json(name));
  // Without a usable `created` in the side file, the recording's own modification time takes its
  // place.
  members.emplace_back("created", created ? *created : modified_ms(recording));
  members.emplace_back("seconds", seconds.is_number() ? seconds.get<double>() : 0.0);
  members.emplace_back("players", meta.is_object() && meta.contains("players") ? players : Json::array());
  members.emplace_back("server", text_or_empty(member(meta, "server")));
  members.emplace_back("dimension", text_or_empty(member(meta, "dimension")));
  members.emplace_back("highlight", text_or_empty(member(meta, "highlight")));
  members.emplace_back("bytes", recording.size);
  members.emplace_back("video", video);
  members.emplace_back("hasFrame", frames.has(game, id));
  // The address is the id plus ".png", the form that `replay_thumbnail_path` takes apart:
  // "abc/r/run1" gives "/replay/abc/r/run1.png".
  members.emplace_back("thumb", listing.has(name + ".png") ? fmt::format("/replay/{}.png", id) : "");
  return entry;
}

}  // namespace

Json replays_list() {
  auto list = Json::array();
  // Lives for one call, so each listing sees the frames that exist now.
  FrameSources frames;
  for (const auto& game : game_folders()) {
    for (const std::string_view kind : {"r", "c"}) {
      const FolderListing listing(media_dir(game.dir, kind), {".zclip"});
      for (const auto& entry : listing.entries()) {
        const auto name = stem_with_extension(entry.name, "zclip");
        // A name that `resolve_replay_id` would refuse is left out, since no request could address
        // its entry.
        if (!name || !valid_media_name(*name)) continue;
        list.push_back(replay_entry(game, kind, listing, entry, *name, frames));
      }
    }
  }
  sort_media_list(list);
  return list;
}

Result<Json> rename_replay(std::string_view id, std::string_view title) {
  const auto replay = TRY(resolve_replay_id(id));
  // The title is kept beside the recording; the file names, and with them the id, stay as they
  // are.
  TRY(retitle_side_file(replay.file(".json"), replay.file(".zclip"), title));
  return replays_list();
}

Result<Json> delete_replay(std::string_view id) {
  const auto replay = TRY(resolve_replay_id(id));
  // The videos and the recording go first: one that is open elsewhere stops the rest, and the replay stays whole.
  TRY(delete_media_files(replay.folder, replay.name, {".mp4", ".avi", ".zclip", ".png"}));
  return replays_list();
}

Result<void> reveal_replay(std::string_view id) {
  const auto replay = TRY(resolve_replay_id(id));
  return platform::reveal_in_explorer(replay.file(".zclip"));
}

Result<void> open_replays_folder(std::string_view kind) {
  // Instance folders are tried before the default one, and the data folder opens when no game has
  // the folder.
  for (const auto& game : game_folders()) {
    const auto folder = kind == "frames" ? frames_dir(game.dir) : media_dir(game.dir, "r");
    if (is_directory(folder)) return platform::open_in_explorer(folder);
  }
  return platform::open_in_explorer(data_dir());
}

std::optional<Path> replay_thumbnail_path(std::string_view rest) {
  if (rest.size() <= 3 || !rest.ends_with(".png")) return std::nullopt;
  // Cuts the four characters of ".png", so "abc/r/run1.png" is resolved as "abc/r/run1". The
  // picture itself is not looked for.
  const auto replay = resolve_replay_id(rest.substr(0, rest.size() - 4));
  if (!replay) return std::nullopt;
  return replay->file(".png");
}

}  // namespace mirn
