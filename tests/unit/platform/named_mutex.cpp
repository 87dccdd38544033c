/*
 * Checks that a name exists for as long as somebody holds it, first with two holders in this
 * process and then with one in a child that gets killed. Each test draws a random name, so no
 * other run can make existed() true. The lock files go last, after the final look at the name.
 */
#include "platform/named_mutex.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "base/encoding.h"
#include "platform/child.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace mirn {
namespace {

#ifndef _WIN32
// Here a name lives on as two lock files, in the runtime folder or else the temp folder, which a holder cannot
// remove safely; the test removes its own once nobody holds the name.
void remove_lock_files(std::string_view name) {
  // An unset variable and an empty one both lead to the temp folder.
  auto folder = platform::environment_variable("XDG_RUNTIME_DIR").value_or("");
  if (folder.empty()) folder = platform::temp_directory().text();
  std::string file = "mirn-" + std::string(name);
  // A backslash in the name becomes an underscore: Local\MirnTest-ab gives
  // mirn-Local_MirnTest-ab.gate and .lock.
  std::ranges::replace(file, '\\', '_');
  for (const auto* suffix : {".gate", ".lock"}) std::ignore = platform::remove_file(Path(folder + '/' + file + suffix));
}
#else
void remove_lock_files(std::string_view) {}
#endif

TEST(NamedMutex, ExistsWhileAnyoneHoldsIt) {
  const auto name = "Local\\MirnTest-" + to_hex(platform::random_bytes(8));
  EXPECT_FALSE(platform::NamedMutex::exists(name));
  std::optional<platform::NamedMutex> first(std::in_place, name);
  EXPECT_FALSE(first->existed());
  EXPECT_TRUE(platform::NamedMutex::exists(name));
  std::optional<platform::NamedMutex> second(std::in_place, name);
  EXPECT_TRUE(second->existed());
  // The second holder alone must now keep the name alive, though it did not create it.
  first.reset();
  EXPECT_TRUE(platform::NamedMutex::exists(name));
  second.reset();
  EXPECT_FALSE(platform::NamedMutex::exists(name));
  // This temporary lets go at the end of the statement, so nobody holds the name when its files
  // are removed.
  EXPECT_FALSE(platform::NamedMutex(name).existed());
  remove_lock_files(name);
}

TEST(NamedMutex, GoesWithAHolderThatWasKilled) {
  const auto name = "Local\\MirnTest-" + to_hex(platform::random_bytes(8));
  auto command = child_command({"mutex", name});
  command.output = platform::Stream::kPipe;
  auto holder = must(platform::spawn(command));
  // Reading the child's line first makes sure that it has taken the name before exists() asks.
  EXPECT_EQ(json(read_line(holder.output)), json(R"({"existed": false})"));
  EXPECT_TRUE(platform::NamedMutex::exists(name));
  EXPECT_TRUE(platform::NamedMutex(name).existed());
  must(holder.process->terminate());
  // The name is free only once the process has really ended, which terminate() alone does not wait
  // for.
  holder.process->wait();
  EXPECT_FALSE(platform::NamedMutex::exists(name));
  remove_lock_files(name);
}

}  // namespace
}  // namespace mirn
