#pragma once

#include <string>
#include <string_view>

#include "base/path.h"

// Where the launcher keeps things. These read the environment on every call and never touch the disk.

namespace mirn {

/// The roaming application-data folder, in which other programs keep their folders too.
Path base_dir();
Path data_dir();
Path logs_dir();
Path assets_dir();
Path runtime_dir();
Path versions_dir();
Path libraries_dir();
Path instances_dir();

/// A direct child of `instances_dir`, whatever the id.
Path instance_dir(std::string_view profile_id);

/// Keeps ASCII letters, digits and '-', and turns every other character into '_'. The empty id gives "profile".
std::string sanitize_id(std::string_view id);

/// `sanitize_id` as a file name. An id that Windows takes for a device, such as "con", gets a '_' appended.
FileName id_as_file_name(std::string_view id);

}  // namespace mirn
