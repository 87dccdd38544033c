#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "base/text.h"
#include "platform/subprocess.h"
#include "support/support.h"

namespace mirn {

/// The stand-in services of tests/services, run by Node for the whole test program and reached as the launcher
/// reaches them: through HTTPS_PROXY and SSL_CERT_FILE. Tests that need them skip where there is no Node.
class StandIns {
 public:
  /// Started on first use, which must come before the first HTTP agent is built.
  static StandIns* shared() {
    static const std::unique_ptr<StandIns> services = start();
    return services.get();
  }

  /// One command of stand-ins.js; fails the test on an error.
  Json command(const Json& line) {
    const std::scoped_lock held(lock_);
    must(child_.input.write(to_json_text(line) + "\n"));
    auto reply = json(read_line());
    if (reply.contains("error")) ADD_FAILURE() << text_at(reply, "error");
    return reply;
  }

  /// `effect` as kit/faults.js takes it: {status, body}, {stall: true}, {truncate: true}, {corrupt: true}, {drop:
  /// true}, with `times`.
  void fault(std::string_view pattern, Json effect) {
    effect["do"] = "fault";
    effect["pattern"] = pattern;
    command(effect);
  }

  /// Serves `body` with 200 at https://{host}{path}.
  void serve(std::string_view host, std::string_view path, std::string_view body) {
    command({{"do", "serve"}, {"host", host}, {"path", path}, {"body", encode_base64(body)}});
  }

  /// The requests whose address holds `pattern`.
  Json::array_t requests(std::string_view pattern) {
    return list_at(command({{"do", "requests"}, {"pattern", pattern}}), "requests");
  }

  /// A plain HTTP server outside the proxy.
  const std::string& direct_url() const { return direct_; }

 private:
  static std::unique_ptr<StandIns> start() {
    const auto node = find_node();
    if (!node) return nullptr;
    const auto self = must(platform::executable_path());
    const auto script = self.parent().parent().parent() / "tests" / "unit" / "support" / "stand-ins.js";
    auto services = std::make_unique<StandIns>();
    services->child_ = must(platform::spawn({.program = *node,
                                             .arguments = {script.text()},
                                             .input = platform::Stream::kPipe,
                                             .output = platform::Stream::kPipe,
                                             .job = platform::JobMode::kEndsWithLauncher}));
    const auto hello = json(services->read_line());
    for (const auto& [name, value] : member(hello, "env").items()) {
      auto text = as_text(value);
      // The name-lookup fallback is seen only for hosts that the client resolves itself.
      if (name == "NO_PROXY") text += ",fallback.invalid";
      platform::set_environment_variable(name, text);
    }
    services->direct_ = text_at(hello, "direct");
    return services;
  }

  static std::optional<Path> find_node() {
    for (const auto folder : split(platform::environment_variable("PATH").value_or(""), ':')) {
      const Path candidate(std::string(folder) + "/node");
      if (!folder.empty() && is_file(candidate)) return candidate;
    }
    return std::nullopt;
  }

  std::string read_line() {
    std::string line;
    char c = 0;
    while (must(child_.output.read({&c, 1})) == 1 && c != '\n') line += c;
    return line;
  }

  std::mutex lock_;
  platform::Subprocess child_;
  std::string direct_;
};

#define NEED_STAND_INS()                   \
  StandIns* services = StandIns::shared(); \
  if (services == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services"

}  // namespace mirn
