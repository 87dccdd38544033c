#include "platform/environment.h"

#include "platform/child.h"

namespace mirn {
namespace {

// Windows keeps the variables twice, for the system and for the C library, and an empty value easily unsets both.
TEST(Environment, TellsUnsetFromEmptyHereAndInChildren) {
  const std::string name = "MIRN_TEST_VARIABLE";
  for (const auto& value :
       {std::optional<std::string>("wert ü"), std::optional<std::string>(""), std::optional<std::string>()}) {
    platform::set_environment_variable(name, value);
    EXPECT_EQ(platform::environment_variable(name), value) << value.value_or("(unset)");
    // Libraries read the C library's copy, which on Windows cannot hold an empty value.
    if (value != "") {
      EXPECT_EQ(std::getenv(name.c_str()) != nullptr, value.has_value()) << "the C library's copy";
    }

    auto command = child_command({"env", name});
    command.output = platform::Stream::kPipe;
    auto child = must(platform::spawn(command));
    EXPECT_EQ(member(json(read_line(child.output)), "env"), value ? Json(*value) : Json());
    child.process->wait();
  }
}

TEST(Environment, KnowsItsOwnProgram) {
  const auto program = must(platform::executable_path());
  EXPECT_TRUE(is_file(program));
  EXPECT_EQ(program.stem(), "unit-tests");
  ASSERT_FALSE(platform::command_line().empty());
  EXPECT_THAT(platform::command_line()[0], testing::HasSubstr("unit-tests"));
}

}  // namespace
}  // namespace mirn
