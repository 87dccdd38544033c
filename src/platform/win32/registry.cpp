/*
 * Reads and writes text values and lists subkeys below HKEY_CURRENT_USER. Each function opens its
 * key with just the right it needs and hands it to an owner that closes it on every way out.
 * Failures carry no reason: they show as an empty optional, false or an empty list.
 */
#include "platform/registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

// 32'768 wide characters: both the size of the first buffer and the limit within which a text must
// end.
constexpr std::size_t kRoomInChars = 65'536 / sizeof(wchar_t);

class Key {
 public:
  explicit Key(HKEY key) : key_(key) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

std::optional<std::string> read_user_registry_text(std::string_view key, std::string_view value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  const Key owner(opened);
  const auto name = to_wide(value);

  // The room is zeroed, so a short value stored without its NUL still ends inside it.
  std::vector<wchar_t> data(kRoomInChars, L'\0');
  DWORD type = 0;
  auto size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  auto status = RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  if (status == ERROR_MORE_DATA) {
    // The failed call has put the needed byte count in size. 70'000 bytes give 35'001 characters,
    // the last one a spare NUL. If the value grows again before the second call, that call fails
    // and the result is empty.
    data.assign(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    status = RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  // A REG_EXPAND_SZ text is returned as stored, with names such as %PATH% not expanded.
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;

  // The search stays within the first 32'768 characters even if the buffer has grown, so the
  // longest text returned has 32'767; a longer one counts as absent. Anything after the first NUL
  // is dropped.
  const auto room = data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), kRoomInChars));
  const auto end = std::find(data.begin(), room, L'\0');
  if (end == room) return std::nullopt;
  return from_wide({data.data(), static_cast<std::size_t>(end - data.begin())});
}

bool user_registry_available() { return true; }

bool write_user_registry_text(std::string_view key, std::string_view value, std::string_view text) {
  HKEY opened = nullptr;
  // Opens the key if it exists and otherwise creates it, along with any missing parents.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const Key owner(opened);
  const auto data = to_wide(text);
  // The byte count includes the terminating NUL, as readers of REG_SZ expect.
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(opened, to_wide(value).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        bytes) == ERROR_SUCCESS;
}

std::vector<std::string> list_user_registry_subkeys(std::string_view key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &opened) != ERROR_SUCCESS)
    return {};
  const Key owner(opened);
  std::vector<std::string> names;
  // Package full names are far shorter; a longer one ends the walk like any other failing index.
  constexpr DWORD kNameRoom = 512;
  std::vector<wchar_t> name(kNameRoom);
  for (DWORD index = 0;; ++index) {
    // Must be reset on each round: the call takes the room in the buffer and overwrites it with
    // the length of the name, without the NUL.
    DWORD length = kNameRoom;
    if (RegEnumKeyExW(opened, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(from_wide({name.data(), length}));
  }
  return names;
}

}  // namespace mirn::platform
