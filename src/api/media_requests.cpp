#include "api/request.h"
#include "media/encoder.h"

namespace mirn {
namespace {

Json replays_status() { return {{"ffmpeg", find_ffmpeg().has_value()}}; }

}  // namespace

RequestTable media_requests() {
  return {
      {"replaysStatus", replays_status},
      {"installFfmpeg", start_ffmpeg_install},
  };
}

}  // namespace mirn
