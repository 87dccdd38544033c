/*
 * Builds new Frames from replays and from parts of existing Frames, and makes their cover
 * pictures. Both makers follow the same path: reserve a free name, put the video in place under
 * it, measure its length, write the side file, mark the files as kept, and only then try for a
 * cover. Until that mark is set, leaving early by any error removes what was written. Makes
 * running at once share just the set of reserved names, which has its own mutex.
 */
#include "media/frame_making.h"

#include <cmath>
#include <mutex>
#include <set>

#include "base/text.h"
#include "core/files.h"
#include "media/encoder.h"
#include "media/frames.h"
#include "media/media_files.h"
#include "media/media_folders.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::string_view kNoReplayVideo =
    "This replay has no video yet. Watch it in game (F9) and use Export video - then it shows up here as a Frame.";

// Guards `reserved_names`, which holds the names of makes still running in this process; finished
// Frames are recognised by their files on disk instead.
std::mutex reserved_mutex;
std::set<std::string> reserved_names;

// Each character outside the kept set becomes one underscore, so "Été 1" turns into "_t__1". The
// test for ASCII comes before the narrowing to char, because U+0141 would otherwise shrink to 0x41
// and pass as 'A'.
std::string clean_frame_name(std::string_view wanted) {
  std::string name;
  for (const char32_t c : to_chars(first_chars(wanted, 80))) {
    const bool kept = c < 0x80 && (is_ascii_alphanumeric(static_cast<char>(c)) || c == '-' || c == '_');
    name += kept ? static_cast<char>(c) : '_';
  }
  return name;
}

// The folder is part of the key, so the same name can be reserved in two game folders at once. A
// cleaned name holds no newline, which keeps the two halves apart.
std::string reservation_key(const Path& folder, std::string_view name) {
  return fmt::format("{}\n{}", folder.text(), name);
}

// NaN and infinity have no JSON form, so they are stored as null, which the frames list then reads
// as 0 seconds.
Json seconds_value(double seconds) { return std::isfinite(seconds) ? Json(seconds) : Json(); }

/// Leaves nothing of a new Frame behind unless it is kept.
class NewFrameFiles {
 public:
  NewFrameFiles(const Path& folder, const std::string& name) : folder_(folder), name_(name) {}
  NewFrameFiles(const NewFrameFiles&) = delete;
  NewFrameFiles& operator=(const NewFrameFiles&) = delete;
  // The .jpg is not in the list because a cover is made only after `keep`. Removing the .mp4 and
  // .json cannot hit an older Frame, since the reservation found neither under this name.
  ~NewFrameFiles() {
    if (kept_) return;
    for (const auto extension : {FixedName(".mp4.part"), FixedName(".mp4"), FixedName(".json")})
      std::ignore = remove_file_if_present(file(extension));
  }

  Path file(FixedName extension) const { return folder_ / media_file(name_, extension); }
  void keep() { kept_ = true; }

 private:
  Path folder_;
  std::string name_;
  bool kept_ = false;
};

// The encoder applies options to the output that follows them, so these go after the caller's
// input and the path comes last. The format is named outright because the ".part" ending does not
// reveal it, and "+faststart" moves the index to the front so that playback can begin before the
// whole file is loaded.
std::vector<std::string> h264_output(std::vector<std::string> arguments, const Path& output) {
  for (std::string_view argument : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p",
                                    "-c:a", "aac", "-movflags", "+faststart", "-f", "mp4"})
    arguments.emplace_back(argument);
  arguments.push_back(output.text());
  return arguments;
}

/// Encodes under a name that no list shows, then gives the video its own name.
Result<void> encode_video(std::vector<std::string> arguments, const NewFrameFiles& files) {
  const auto part = files.file(".mp4.part");
  TRY(run_frame_ffmpeg(h264_output(std::move(arguments), part)));
  return platform::rename_replacing(part, files.file(".mp4"));
}

}  // namespace

FrameNameReservation::FrameNameReservation(const Path& folder, std::string_view wanted) {
  const auto base = clean_frame_name(wanted);
  // The lock spans the disk checks and the insertion, so two makes cannot both find the same name
  // free. With "clip.mp4" on disk and "clip-2" reserved, the result is "clip-3".
  const std::scoped_lock lock(reserved_mutex);
  for (int number = 1;; ++number) {
    auto name = number == 1 ? base : fmt::format("{}-{}", base, number);
    auto key = reservation_key(folder, name);
    if (reserved_names.contains(key) || path_exists(folder / media_file(name, ".mp4")) ||
        path_exists(folder / media_file(name, ".json")))
      continue;
    reserved_names.insert(key);
    key_ = std::move(key);
    name_ = std::move(name);
    return;
  }
}

// Once a make has succeeded, its files on disk block the name, so the reservation is no longer
// needed.
FrameNameReservation::~FrameNameReservation() {
  const std::scoped_lock lock(reserved_mutex);
  reserved_names.erase(key_);
}

Result<void> make_thumbnail(const Path& video, double seconds, const Path& picture) {
  // The encoder ends with 0 and writes nothing for a time past the end, so only a picture that it made counts.
  const auto made = picture.with_extension(".new.jpg");
  // A picture left by an earlier run would otherwise pass the size check below as newly made.
  std::ignore = remove_file_if_present(made);
  // The height of -2 keeps the proportions and rounds to an even number: 1920x1080 becomes
  // 640x360.
  const auto run = run_frame_ffmpeg({"-y", "-ss", encoder_time(seconds), "-i", video.text(), "-frames:v", "1", "-vf",
                                     "scale=640:-2", "-q:v", "3", made.text()});
  const auto info = run ? platform::file_info(made) : Result<platform::FileInfo>();
  if (!run || !info || info->size == 0) {
    std::ignore = remove_file_if_present(made);
    if (!run) return Failure(run.error());
    return fail("the video has no picture at {} s", encoder_time(seconds));
  }
  // The video's deletion may have come while the encoder ran: then no cover may stay of it.
  return replace_sibling_in_turn(picture.with_extension(".json"), video, made, picture);
}

Result<Json> replay_to_frame(std::string_view replay_id) {
  const auto replay = TRY(resolve_replay_id(replay_id));
  const auto game_id = replay_id.substr(0, replay_id.find('/'));
  const auto game = find_game_folder(game_id);
  if (!game) return fail("game folder not found");
  const auto meta = read_frame_meta(replay.file(".json"));
  const auto folder = frames_dir(*game);
  TRY(create_directories(folder));
  // Declared before `files` so that it is destroyed after it: leftovers are deleted while the name
  // is still held, and no other make can have taken it.
  const FrameNameReservation reserved(folder, replay.name);
  NewFrameFiles files(folder, reserved.name());

  if (const auto mp4 = replay.file(".mp4"); is_file(mp4)) {
    TRY(copy_file(mp4, files.file(".mp4")));
  } else if (const auto avi = replay.file(".avi"); is_file(avi)) {
    // The H.264 output uses yuv420p, which needs even sides, so an odd size loses one pixel:
    // 853x481 becomes 852x480.
    TRY(encode_video({"-y", "-i", avi.text(), "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2"}, files));
  } else {
    return fail("{}", kNoReplayVideo);
  }
  const auto video = files.file(".mp4");
  const auto& meta_seconds = member(meta, "seconds");
  // The measured length wins, then the one in the replay's side file, then 0, which puts the cover
  // at the very start.
  const auto length = probe_duration(video).value_or(meta_seconds.is_number() ? meta_seconds.get<double>() : 0.0);
  const auto& title = member(meta, "title");
  const auto& highlight = member(meta, "highlight");
  const auto& server = member(meta, "server");
  const Json side = {
      {"title", title.is_string() && !title.get_ref<const std::string&>().empty() ? title : Json(replay.name)},
      {"created", unix_time_ms()},
      {"seconds", seconds_value(length)},
      {"source", replay_id},
      {"highlight", highlight.is_string() ? highlight : Json("")},
      {"players", meta.is_object() && meta.contains("players") ? member(meta, "players") : Json::array()},
      {"server", server.is_string() ? server : Json("")},
  };
  TRY(write_side_file(files.file(".json"), side));
  files.keep();
  // A failed cover is ignored, as the Frame is already complete and can be listed without one.
  std::ignore = make_thumbnail(video, length > 0 ? length / 2 : 0, folder / media_file(reserved.name(), ".jpg"));
  return Json{{"id", fmt::format("{}/{}", game_id, reserved.name())}};
}

Result<Json> cut_frame(std::string_view id, double start, double end, std::string_view title, double cover) {
  const auto frame = TRY(frame_file_path(id));
  // Written as a negated condition so that NaN, which fails every comparison, is refused too.
  if (!(start >= 0 && end > start + 0.2)) return fail("Pick a part that is at least 0.2 seconds long");
  auto meta = read_frame_meta(frame.file(".json"));
  const auto checked = TRY(check_title(trim(title).empty() ? std::string_view(frame.name) : title));
  const FrameNameReservation reserved(frame.folder, frame.name + "-cut");
  NewFrameFiles files(frame.folder, reserved.name());

  // Both times stand before the input, so the end is a position in the source and not a length: 5
  // and 8 give three seconds.
  TRY(encode_video({"-y", "-ss", encoder_time(start), "-to", encoder_time(end), "-i", frame.file(".mp4").text()},
                   files));
  const auto video = files.file(".mp4");
  const auto length = probe_duration(video).value_or(end - start);
  // The cut starts from the source Frame's own values, so entries not overwritten below, such as
  // the players, carry over.
  if (!meta.is_object()) meta = Json::object();
  meta["title"] = checked;
  meta["created"] = unix_time_ms();
  meta["seconds"] = seconds_value(length);
  meta["cutFrom"] = id;
  TRY(write_side_file(files.file(".json"), meta));
  files.keep();
  // The cover time counts from the start of the source, the cut from its own: with a part from 10
  // to 20, a cover at 14 is taken at 4. A time outside the part gives the middle.
  const auto cover_at = start <= cover && cover <= end ? cover - start : length / 2;
  std::ignore = make_thumbnail(video, cover_at, frame.folder / media_file(reserved.name(), ".jpg"));
  return Json{{"id", fmt::format("{}/{}", id.substr(0, id.find('/')), reserved.name())}, {"frames", frames_list()}};
}

Result<Json> set_frame_cover(std::string_view id, double seconds) {
  const auto frame = TRY(frame_file_path(id));
  // Here the cover is the whole request, so its failure is returned, unlike in the two makers.
  TRY(make_thumbnail(frame.file(".mp4"), std::max(seconds, 0.0), frame.file(".jpg")));
  return frames_list();
}

}  // namespace mirn
