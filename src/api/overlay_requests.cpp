#include "api/request.h"
#include "core/files.h"
#include "overlay/layout.h"

namespace mirn {
namespace {

// The running overlay sees the marker within 400 ms; one that starts later begins in edit mode.
Result<void> overlay_edit() { return write_file(overlay_edit_flag_path(), "1"); }

// A layout that is already gone is reset; one that could not be deleted is not, and the page says so.
Result<void> reset_overlay_layout() { return remove_file_if_present(overlay_layout_path()); }

}  // namespace

RequestTable overlay_requests() {
  return {
      {"overlayEdit", overlay_edit, {"overlayLayout"}},
      {"resetOverlayLayout", reset_overlay_layout, {"overlayLayout"}},
  };
}

}  // namespace mirn
