#include "api/request.h"
#include "launch/bedrock.h"

namespace mirn {
namespace {

// Anything but a JSON true starts the release edition.
Result<void> launch_bedrock_request(const Arguments& arguments) {
  const auto& preview = arguments.value(0);
  return start_bedrock(preview.is_boolean() && preview.get<bool>());
}

}  // namespace

RequestTable bedrock_requests() {
  return {
      {"bedrockInfo", bedrock_info},
      {"launchBedrock", launch_bedrock_request},
      {"bedrockVersions", bedrock_versions},
  };
}

}  // namespace mirn
