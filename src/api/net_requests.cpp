/*
 * Hands the network state and offline cache requests to their functions.
 */
#include "api/request.h"
#include "net/net_state.h"
#include "net/offline_cache.h"

namespace mirn {

RequestTable net_requests() {
  return {
      {"netState", net_state},
      {"netCacheClear", clear_net_cache},
  };
}

}  // namespace mirn
