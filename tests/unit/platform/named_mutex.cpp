#include "platform/named_mutex.h"

#include <optional>

#include "base/encoding.h"
#include "platform/child.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

TEST(NamedMutex, ExistsWhileAnyoneHoldsIt) {
  const auto name = "Local\\MirnTest-" + to_hex(platform::random_bytes(8));
  EXPECT_FALSE(platform::NamedMutex::exists(name));
  std::optional<platform::NamedMutex> first(std::in_place, name);
  EXPECT_FALSE(first->existed());
  EXPECT_TRUE(platform::NamedMutex::exists(name));
  std::optional<platform::NamedMutex> second(std::in_place, name);
  EXPECT_TRUE(second->existed());
  first.reset();
  EXPECT_TRUE(platform::NamedMutex::exists(name));
  second.reset();
  EXPECT_FALSE(platform::NamedMutex::exists(name));
  EXPECT_FALSE(platform::NamedMutex(name).existed());
}

TEST(NamedMutex, GoesWithAHolderThatWasKilled) {
  const auto name = "Local\\MirnTest-" + to_hex(platform::random_bytes(8));
  auto command = child_command({"mutex", name});
  command.output = platform::Stream::kPipe;
  auto holder = must(platform::spawn(command));
  EXPECT_EQ(json(read_line(holder.output)), json(R"({"existed": false})"));
  EXPECT_TRUE(platform::NamedMutex::exists(name));
  EXPECT_TRUE(platform::NamedMutex(name).existed());
  must(holder.process->terminate());
  holder.process->wait();
  EXPECT_FALSE(platform::NamedMutex::exists(name));
}

}  // namespace
}  // namespace mirn
