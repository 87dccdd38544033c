// A file moved to the Recycle Bin leaves its folder and can be found in the bin again.
#ifdef _WIN32
#include <windows.h>
// After windows.h, which these need.
#include <shlobj.h>
#include <shlwapi.h>

#include "platform/win32/wide.h"
#endif

#include "platform/shell.h"
#include "support/support.h"

namespace mirn {
namespace {

#ifdef _WIN32

// The names that the Recycle Bin lists, as Explorer shows them.
std::vector<std::string> names_in_bin() {
  std::vector<std::string> names;
  // The shell interfaces below need COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellFolder* desktop = nullptr;
  PIDLIST_ABSOLUTE location = nullptr;
  IShellFolder* bin = nullptr;
  IEnumIDList* items = nullptr;
  // Each step uses the result of the one before, and the first failure leaves the later pointers
  // null and the list empty. EnumObjects is compared with S_OK because S_FALSE also counts as
  // success but brings no enumerator.
  if (SUCCEEDED(SHGetDesktopFolder(&desktop)) &&
      SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &location)) &&
      SUCCEEDED(desktop->BindToObject(location, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&bin))) &&
      bin->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) == S_OK) {
    PITEMID_CHILD item = nullptr;
    // Next gives S_OK for as long as it delivers the one item asked for, and S_FALSE at the end.
    while (items->Next(1, &item, nullptr) == S_OK) {
      STRRET name{};
      wchar_t* text = nullptr;
      // The name may come back as an offset into the item itself, so StrRetToStrW needs the item,
      // which is freed only afterwards. The text it allocates is the caller's to free.
      if (SUCCEEDED(bin->GetDisplayNameOf(item, SHGDN_NORMAL, &name)) && SUCCEEDED(StrRetToStrW(&name, item, &text))) {
        names.push_back(platform::from_wide(text));
        CoTaskMemFree(text);
      }
      CoTaskMemFree(item);
    }
  }
  // Any of these is still null if a step above failed.
  if (items) items->Release();
  if (bin) bin->Release();
  if (location) CoTaskMemFree(location);
  if (desktop) desktop->Release();
  return names;
}

class RecycleBinTest : public TempFolderTest {};

#else

// The desktop's trash of a data folder of the test's own.
std::vector<std::string> names_in_bin() {
  std::vector<std::string> names;
  // The trash keeps the file itself under "files" and a record with the same name plus .trashinfo
  // under "info".
  const auto trash = Path(platform::environment_variable("XDG_DATA_HOME").value_or("")) / "Trash";
  for (const auto& entry : entries_of(trash / "files")) {
    const auto info = read_file(must((trash / "info").child(entry.name + ".trashinfo")));
    // An entry counts only if its record has an absolute path, without which it could not be put
    // back. The line break before Path holds because the record's header line comes first.
    if (info && info->find("\nPath=/") != std::string::npos) names.push_back(entry.name);
  }
  return names;
}

class RecycleBinTest : public TempFolderTest {
 protected:
  // The base class has made the folder by the time this runs, so the trash of the real user stays
  // untouched.
  RecycleBinTest() { platform::set_environment_variable("XDG_DATA_HOME", (folder / "data").text()); }
  ~RecycleBinTest() override { platform::set_environment_variable("XDG_DATA_HOME", std::nullopt); }
};

#endif

TEST_F(RecycleBinTest, MovesTheFileWhereTheUserCanGetItBack) {
  // The random part tells this file from whatever else lies in the bin, which on Windows is the
  // user's own.
  const auto name = "shot " + to_hex(platform::random_bytes(6)) + ".png";
  const auto file = must(folder.child(name));
  must(write_file(file, "picture"));

  ASSERT_TRUE(platform::move_to_recycle_bin(file)) << name;
  EXPECT_FALSE(path_exists(file));
  EXPECT_THAT(names_in_bin(), testing::Contains(name));
  // Nothing is left at the path, so a second move must fail, and with this fixed text instead of
  // the system's.
  EXPECT_EQ(error_of(platform::move_to_recycle_bin(file)), "could not move the file to the Recycle Bin");
}

}  // namespace
}  // namespace mirn
