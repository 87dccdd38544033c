/*
 * Runs the process body, then ends the process with code 0.
 */
#include "app/process_main.h"
#include "platform/environment.h"

int main() {
  mirn::process_main();
  mirn::platform::exit_process(0);
}
