#include <gmock/gmock.h>

#include <cstdio>
#include <string_view>

#include "community/sign_in.h"
#include "launch/warm_up.h"
#include "platform/environment.h"
#include "support/stand_ins.h"

int main(int argc, char** argv) {
  // A game started by a test opens its console window with this program, which must not run the tests again.
  for (int index = 1; index < argc; ++index) {
    if (std::string_view(argv[index]) == "--console") mirn::platform::exit_process(0);
  }
  mirn::platform::prepare_process("Quarlix.MirnClient.Tests");
  // A pass scheduled by a game's end would run seconds later, in the data folder of whichever test runs then.
  mirn::allow_scheduled_warm_up(false);
  // So would a community login after a game's end, an account change or a 401, with the account active then.
  mirn::allow_background_logins(false);
  testing::InitGoogleMock(&argc, argv);
  // The deployment and the proxy are read once per process: were the stand-ins started by the first test that needs
  // them, whichever test ran before would have fixed the values without them.
  auto* services = mirn::StandIns::shared();
  const int status = RUN_ALL_TESTS();
  if (services != nullptr) services->stop();
  std::fflush(nullptr);
  mirn::platform::exit_process(status);
}
