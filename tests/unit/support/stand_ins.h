#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "base/encoding.h"
#include "base/text.h"
#include "net/http.h"
#include "platform/subprocess.h"
#include "support/support.h"

namespace mirn {

/// The stand-in services of tests/services, run by Node for the whole test program and reached as the launcher
/// reaches them: through HTTPS_PROXY and SSL_CERT_FILE. When stand-ins.js started the test program, MIRN_STAND_INS
/// names them; otherwise they are started here. Tests that need them skip where there is no Node.
class StandIns {
 public:
  /// Started on first use, which must come before the first HTTP agent is built.
  static StandIns* shared() {
    static const std::unique_ptr<StandIns> services = start();
    return services.get();
  }

  /// Lets stand-ins that this program started remove their folder and end: the end of the job would kill them first.
  void stop() {
    if (!child_.process) return;
    child_.input.close();
    if (!child_.process->wait_for(std::chrono::seconds(10))) std::ignore = child_.process->terminate();
  }

  /// One command of stand-ins.js; fails the test on an error.
  Json command(const Json& line) {
    auto reply = json(must(control_->send({"POST", control_url_, {}, to_json_text(line)})).body);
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
    auto services = std::make_unique<StandIns>();
    if (auto named = platform::environment_variable("MIRN_STAND_INS")) {
      services->control_url_ = *named;
    } else {
      const auto node = find_node();
      if (!node) return nullptr;
      const auto self = must(platform::executable_path());
      services->child_ = must(platform::spawn({.program = *node,
                                               .arguments = {"tests/unit/support/stand-ins.js"},
                                               .directory = self.parent().parent().parent(),
                                               .input = platform::Stream::kPipe,
                                               .output = platform::Stream::kPipe,
                                               .job = platform::JobMode::kEndsWithLauncher}));
      services->control_url_ = services->read_line();
      // The test program's own copies, which some tests start, use these rather than start and leave their own.
      platform::set_environment_variable("MIRN_STAND_INS", services->control_url_);
    }
    services->control_ = std::make_unique<HttpAgent>(HttpAgent::Settings{30, false, ""});
    const auto hello = json(must(services->control_->send({"GET", services->control_url_ + "/hello"})).body);
    for (const auto& [name, value] : member(hello, "env").items())
      platform::set_environment_variable(name, as_text(value));
    services->direct_ = text_at(hello, "direct");
    return services;
  }

  static std::optional<Path> find_node() {
    const auto path = platform::environment_variable("PATH").value_or("");
    for (const auto folder : split(path, contains(path, ";") ? ';' : ':')) {
      for (const auto* name : {"/node", "\\node.exe"}) {
        const Path candidate(std::string(folder) + name);
        if (!folder.empty() && is_file(candidate)) return candidate;
      }
    }
    return std::nullopt;
  }

  std::string read_line() {
    std::string line;
    char c = 0;
    while (must(child_.output.read({&c, 1})) == 1 && c != '\n') line += c;
    return line;
  }

  platform::Subprocess child_;
  std::unique_ptr<HttpAgent> control_;
  std::string control_url_;
  std::string direct_;
};

#define NEED_STAND_INS()                   \
  StandIns* services = StandIns::shared(); \
  if (services == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services"

}  // namespace mirn
