#include "api/dispatcher.h"
#include "core/paths.h"
#include "overlay/layout.h"
#include "support/support.h"

namespace mirn {
namespace {

using OverlayRequests = TempFolderTest;

TEST_F(OverlayRequests, EditWritesTheMarkerAndResetDeletesTheLayout) {
  EXPECT_TRUE(must(dispatch_request("overlayEdit", Arguments(json("[]")))).is_null());
  EXPECT_EQ(must(read_file(overlay_edit_flag_path())), "1");

  EXPECT_TRUE(must(dispatch_request("resetOverlayLayout", Arguments(json("[]")))).is_null()) << "nothing to delete";
  must(write_file(overlay_layout_path(), "{}"));
  must(dispatch_request("resetOverlayLayout", Arguments(json("[]"))));
  EXPECT_FALSE(path_exists(overlay_layout_path()));
}

TEST_F(OverlayRequests, ResetSaysWhenTheLayoutCouldNotBeDeleted) {
  must(write_file(overlay_layout_path() / "in the way", ""));
  EXPECT_THAT(error_of(dispatch_request("resetOverlayLayout", Arguments(json("[]")))), IsOsErrorText());
}

}  // namespace
}  // namespace mirn
