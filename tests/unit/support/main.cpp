#include <gmock/gmock.h>

#include <cstdio>

#include "platform/environment.h"

int main(int argc, char** argv) {
  mirn::platform::prepare_process("Quarlix.MirnClient.Tests");
  testing::InitGoogleMock(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::fflush(nullptr);
  mirn::platform::exit_process(status);
}
