/*
 * Serves the page's list of clips and the actions on a single clip, with the disk as the only
 * state. `clips_list` hands out ids of the form "folder/name", and the actions turn them back into
 * paths through `resolve_clip_id`. The files of a clip share one name in one folder: the JSON side
 * file, the .zclip recording and, if present, a video and a thumbnail. Renaming, deleting and
 * converting answer with a list read afresh, which already shows the change.
 */
#include "media/clips.h"

#include "base/text.h"
#include "core/files.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "media/encoder.h"
#include "media/media_files.h"
#include "media/media_folders.h"
#include "platform/shell.h"

namespace mirn {
namespace {

constexpr std::string_view kNoVideo = "No video yet - export one in game (replay menu -> Export video)";

std::vector<GameFolder> clip_folders() { return game_sub_folders("quarlix/clips"); }

// Lists the folders anew for each lookup, so an id whose folder has gone since gives nothing.
std::optional<Path> find_clip_folder(std::string_view id) {
  for (auto& folder : clip_folders()) {
    if (folder.id == id) return std::move(folder.dir);
  }
  return std::nullopt;
}

Json text_or_empty(const Json& value) { return value.is_string() ? value : Json(""); }

Json clip_entry(const GameFolder& folder, const FolderListing& listing, const std::string& name) {
  // A side file that cannot be read or parsed leaves null here. The clip is still listed, and the
  // type checks below put defaults in place, such as the file name as title.
  auto meta = parse_json(read_file(folder.dir / media_file(name, ".json")).value_or("")).value_or(nullptr);
  const auto& title = member(meta, "title");
  // Tested with `is_number` before use, since `get<double>` throws on a string.
  const auto& seconds = member(meta, "seconds");
  // Only the number of keys goes into the entry, not the keys themselves.
  const auto& keys = member(meta, "keys");
  const auto* recording = listing.find(name + ".zclip");
  // For folder "a" and name "b" the id is "a/b" and the thumbnail "/clip/a/b.png", whose part
  // after "/clip/" is what `clip_thumbnail_path` takes apart. The video field prefers MP4 over AVI
  // in the same order as `clip_video`, so it names the format that playing will open.
  return {
      {"id", fmt::format("{}/{}", folder.id, name)},
      {"pack", folder.label},
      {"title", title.is_string() ? title : Json(name)},
      {"created", exact_integer(member(meta, "created")).value_or(0)},
      {"seconds", seconds.is_number() ? seconds.get<double>() : 0.0},
      {"players", meta.is_object() && meta.contains("players") ? member(meta, "players") : Json::array()},
      {"entities", exact_integer(member(meta, "entities")).value_or(0)},
      {"keys", keys.is_array() ? keys.size() : 0},
      {"server", text_or_empty(member(meta, "server"))},
      {"dimension", text_or_empty(member(meta, "dimension"))},
      {"bytes", recording != nullptr ? recording->size : 0},
      {"video", listing.has(name + ".mp4")   ? "mp4"
                : listing.has(name + ".avi") ? "avi"
                                             : ""},
      {"thumb", listing.has(name + ".png") ? fmt::format("/clip/{}/{}.png", folder.id, name) : ""},
  };
}

/// The MP4, else the AVI.
Result<Path> clip_video(const ClipLocation& clip) {
  // Looks at the disk again, because a video may have come or gone since the list was made.
  for (const FixedName extension : {FixedName(".mp4"), FixedName(".avi")}) {
    auto video = clip.folder / media_file(clip.name, extension);
    if (is_file(video)) return video;
  }
  return fail("{}", kNoVideo);
}

std::string missing_encoder_text() {
  return fmt::format("ffmpeg is not installed. Install it once with:  winget install {}  (then restart the launcher)",
                     kFfmpegPackage);
}

}  // namespace

Result<ClipLocation> resolve_clip_id(std::string_view id) {
  const auto parts = split_media_id(id);
  if (!parts) return fail("bad clip id");
  const auto folder = find_clip_folder(parts->first);
  if (!folder) return fail("clip folder not found");
  return ClipLocation{*folder / media_file(parts->second, ".json"), *folder, std::string(parts->second)};
}

Json clips_list() {
  auto list = Json::array();
  for (const auto& folder : clip_folders()) {
    const FolderListing listing(folder.dir, {".zclip"});
    for (const auto& entry : listing.entries()) {
      const auto name = stem_with_extension(entry.name, "json");
      // A side file alone is no clip: the recording must lie beside it. A name that fails the
      // check is skipped, so the list offers no id built from it.
      if (!name || !valid_media_name(*name) || !listing.has(*name + ".zclip")) continue;
      list.push_back(clip_entry(folder, listing, *name));
    }
  }
  sort_media_list(list);
  return list;
}

Result<Json> rename_clip(std::string_view id, std::string_view title) {
  const auto clip = TRY(resolve_clip_id(id));
  const auto trimmed = check_title(title);
  if (!trimmed) return fail("title must be 1 - 48 characters");
  // A deletion removes the side file in this turn, so a title is never written into a deleted clip.
  const PathLock turn(clip.side_file);
  // Read within the turn, so the new title is added to what the file holds now and not to an older
  // state.
  const auto meta = read_side_file_for_change(clip.side_file);
  // Null alone does not refuse the change: a side file that exists but reads as null still gets
  // its title. Null without a file means that the clip is gone.
  if (!meta || (meta->is_null() && !is_file(clip.side_file))) return fail("clip info missing");
  TRY(write_title(clip.side_file, *meta, *trimmed));
  return clips_list();
}

Result<Json> delete_clip(std::string_view id) {
  const auto clip = TRY(resolve_clip_id(id));
  // The videos and the recording go first: one that is open elsewhere stops the rest, and the clip stays whole.
  TRY(delete_media_files(clip.folder, clip.name, {".mp4", ".avi", ".zclip", ".png"}));
  // Reached only if the deletion succeeded; an error is passed on in place of a list.
  return clips_list();
}

Result<void> play_clip_video(std::string_view id) {
  const auto clip = TRY(resolve_clip_id(id));
  return platform::open_in_explorer(TRY(clip_video(clip)));
}

Result<void> copy_clip_video(std::string_view id) {
  const auto clip = TRY(resolve_clip_id(id));
  return copy_file_to_clipboard_on_ui_thread(TRY(clip_video(clip)));
}

Result<Json> convert_clip_to_mp4(std::string_view id) {
  const auto clip = TRY(resolve_clip_id(id));
  const auto avi = clip.folder / media_file(clip.name, ".avi");
  if (!path_exists(avi)) return fail("{}", kNoVideo);
  const auto ffmpeg = find_ffmpeg();
  // Tested after the AVI, so a clip without one is not answered with the hint to install ffmpeg.
  if (!ffmpeg) return fail("{}", missing_encoder_text());
  const auto mp4 = clip.folder / media_file(clip.name, ".mp4");
  // Encoded under a name that no list shows, so a failed run neither leaves a broken video nor hides the AVI.
  const auto part = mp4.with_suffix(".part");
  // H.264 in yuv420p needs even sides, so the filter rounds down: 1281x721 becomes 1280x720. "-y"
  // overwrites a part file left by an earlier run, and "-f mp4" is needed because ffmpeg cannot
  // tell the format from ".part". "+faststart" moves the index to the front of the file.
  const auto run = run_encoder(
      *ffmpeg, {"-y", "-i", avi.text(), "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-preset",
                "veryfast", "-crf", "20", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4", part.text()});
  // Covers both a run that gave no result and one that ended with an error code. The part file is
  // removed in either case, and only the second has ffmpeg's own lines to show.
  if (!run || run->exit_code != 0) {
    std::ignore = remove_file_if_present(part);
    if (!run) return Failure(run.error());
    return fail("ffmpeg failed: {}", encoder_failure_lines(run->error_output));
  }
  // Comes last, so an older MP4 is replaced only by a finished one. The AVI stays.
  TRY(platform::rename_replacing(part, mp4));
  return clips_list();
}

Result<void> open_clips_folder(std::string_view id) {
  if (!id.empty()) return platform::open_in_explorer(TRY(resolve_clip_id(id)).folder);
  const auto folders = clip_folders();
  return platform::open_in_explorer(folders.empty() ? data_dir() : folders.front().dir);
}

// Splits at the first slash: "a/b.png" gives folder "a" and name "b", while "a/b/c.png" gives the
// name "b/c", which is left to the name check.
std::optional<Path> clip_thumbnail_path(std::string_view rest) {
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto file = rest.substr(slash + 1);
  if (!file.ends_with(".png")) return std::nullopt;
  const auto name = file.substr(0, file.size() - 4);
  const auto folder_id = rest.substr(0, slash);
  // Both parts come from the address, so they are checked before they choose a folder or build a
  // path.
  if (!valid_media_name(folder_id) || !valid_media_name(name)) return std::nullopt;
  const auto folder = find_clip_folder(folder_id);
  if (!folder) return std::nullopt;
  // The file itself is not looked for, so the caller must expect a path to nothing.
  return *folder / media_file(name, ".png");
}

}  // namespace mirn
