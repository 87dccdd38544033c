#pragma once

#include <string>
#include <string_view>

#include "api/request.h"

namespace mirn {

/// Runs the handler of `method` on the calling thread, for as long as it takes. Any number may run at once.
Reply dispatch_request(std::string_view method, const Arguments& arguments);

/// The lane of the request (see `Lane`), or empty text for none and for an unknown method. Any thread.
std::string request_lane(std::string_view method, const Arguments& arguments);

}  // namespace mirn
