/*
 * Switches instant replay on and off and reports its status and video encoder. The switch is saved
 * first and then applied to the games already there, and its reply is the same status that
 * irStatus gives.
 */
#include "api/features.h"
#include "config/extra.h"
#include "config/settings_store.h"
#include "game/registry.h"
#include "media/encoder.h"
#include "media/instant_replay.h"
#include "media/instant_replay_rules.h"

namespace mirn {
namespace {

Json ir_status() {
  const bool ffmpeg = find_ffmpeg().has_value();
  Json recording = Json::array();
  for (auto& profile : ir_recording_profiles()) recording.push_back(std::move(profile));
  Json status = Json::object();
  status["enabled"] = ir_enabled();
  status["seconds"] = ir_save_seconds(read_number_setting("irSeconds", 30));
  status["fps"] = ir_frames_per_second(read_number_setting("irFps", 60));
  status["ffmpeg"] = ffmpeg;
  status["recording"] = std::move(recording);
  status["error"] = ir_last_error();
  return status;
}

Reply ir_enable(bool on) {
  // Checked before the setting is saved, so a refused switch leaves it as it was. Switching off
  // needs no FFmpeg.
  if (on && !find_ffmpeg()) return fail("FFMPEG_MISSING");
  {
    // This block releases the settings lock before recordings are started or stopped and before
    // ir_status reads settings again.
    auto settings = lock_settings();
    set_extra_setting_value(*settings, "instantReplay", on);
    TRY(save_config(*settings));
  }
  if (on) {
    for (const auto& [profile, process] : game_running_or_starting()) ir_start(profile, process);
  } else {
    ir_stop_all();
  }
  return ir_status();
}

Json ir_encoder() {
  // Null means that FFmpeg is missing; empty text means that it is there but no encoder from the
  // list below was found.
  if (!find_ffmpeg()) return nullptr;
  const auto encoder = probe_h264_encoder().value_or("");
  if (encoder == "h264_nvenc") return "NVIDIA (NVENC)";
  if (encoder == "h264_amf") return "AMD (AMF)";
  if (encoder == "h264_qsv") return "Intel (Quick Sync)";
  if (encoder == "libx264") return "CPU (x264)";
  return "";
}

}  // namespace

RequestTable instant_replay_requests() {
  return {
      {"irEnable", ir_enable, {"instantReplay"}},
      {"irStatus", ir_status},
      {"irEncoder", ir_encoder},
  };
}

}  // namespace mirn
