/*
 * Routes the requests for replays, frames, clips and screenshots to the media functions. Requests
 * that change a recording or make something from it, such as a rename, a cut or an MP4, take turns
 * by id. Lists, reveals, copies and folder requests have no lane, so they are answered even while
 * a long conversion runs.
 */
#include "api/request.h"
#include "media/clips.h"
#include "media/encoder.h"
#include "media/frame_making.h"
#include "media/frames.h"
#include "media/replays.h"
#include "media/screenshots.h"

namespace mirn {
namespace {

// Tells the page only whether FFmpeg was found, not where it is.
Json replays_status() { return {{"ffmpeg", find_ffmpeg().has_value()}}; }

// Per id: a rename or a cover of one recording never holds up another's, and a delete after a cut waits for it.
constexpr Lane kMediaLane{"media", true};

}  // namespace

// The lane's text is "media", a line break and the first argument, so a rename and a delete of "a"
// queue together while "b" runs beside them. All four kinds share the lane name, so equal ids of
// two kinds would take turns too. A new request that changes a recording needs kMediaLane as well,
// or it could run in the middle of a cut.
RequestTable media_requests() {
  return {
      {"replaysStatus", replays_status},
      {"installFfmpeg", start_ffmpeg_install},
      {"replaysList", replays_list},
      {"replaysRename", [](const std::string& id, const std::string& title) { return rename_replay(id, title); },
       kMediaLane},
      {"replaysDelete", [](const std::string& id) { return delete_replay(id); }, kMediaLane},
      {"replaysReveal", [](const std::string& id) { return reveal_replay(id); }},
      {"replaysFolder", [](const std::string& kind) { return open_replays_folder(kind); }},
      {"replaysToFrame", [](const std::string& id) { return replay_to_frame(id); }, kMediaLane},
      {"framesList", frames_list},
      {"framesRename", [](const std::string& id, const std::string& title) { return rename_frame(id, title); },
       kMediaLane},
      {"framesDelete", [](const std::string& id) { return delete_frame(id); }, kMediaLane},
      {"framesReveal", [](const std::string& id) { return reveal_frame(id); }},
      {"framesCut",
       [](const std::string& id, double start, double end, const std::string& title, double cover) {
         // The id has to stay the first parameter: the lane is built from argument 0, and with
         // another value there the cut would no longer queue with the rename or delete of its
         // recording.
         return cut_frame(id, start, end, title, cover);
       },
       kMediaLane},
      {"framesCover", [](const std::string& id, double seconds) { return set_frame_cover(id, seconds); }, kMediaLane},
      {"clipsList", clips_list},
      {"clipsRename", [](const std::string& id, const std::string& title) { return rename_clip(id, title); },
       kMediaLane},
      {"clipsDelete", [](const std::string& id) { return delete_clip(id); }, kMediaLane},
      {"clipsPlayVideo", [](const std::string& id) { return play_clip_video(id); }},
      {"clipsCopy", [](const std::string& id) { return copy_clip_video(id); }},
      {"clipsMp4", [](const std::string& id) { return convert_clip_to_mp4(id); }, kMediaLane},
      {"clipsFolder", [](const std::string& id) { return open_clips_folder(id); }},
      {"shotsList", shots_list},
      {"shotsOpen", [](const std::string& id) { return open_shot(id); }},
      {"shotsReveal", [](const std::string& id) { return reveal_shot(id); }},
      {"shotsCopy", [](const std::string& id) { return copy_shot(id); }},
      {"shotsDelete", [](const std::string& id) { return delete_shot(id); }, kMediaLane},
      {"shotsFolder", open_shots_folder},
  };
}

}  // namespace mirn
