#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "platform/environment.h"

// Minecraft for Windows, a Store app that we only find and start. Nothing here keeps state; any thread may call it.

namespace mirn {

inline constexpr std::string_view kBedrockFamily = "Microsoft.MinecraftUWP";
inline constexpr std::string_view kBedrockPreviewFamily = "Microsoft.MinecraftWindowsBeta";

/// The newest version among package full names of `family`; empty when none has it. Of equal versions the first.
std::string bedrock_package_version(std::span<const std::string> names, std::string_view family);

/// {installed, version, previewInstalled, previewVersion} from the user's package repository. Never fails.
Json bedrock_info();

/// Hands the app's scheme to the shell, which also deals with an app that is missing.
Result<void> start_bedrock(bool preview);

/// The published versions, newest first, from the version database's document; null when none qualifies. Fails
/// when the document is not an array of arrays.
Result<Json> bedrock_versions_of(const Json& document);

/// The same, read from the deployment's version database.
Result<Json> bedrock_versions();

/// The processes of the running game; empty when there are none or the scan fails.
std::set<platform::ProcessId> find_bedrock_process();

/// The earliest start of those processes, in Unix milliseconds.
std::optional<std::int64_t> bedrock_process_start();

}  // namespace mirn
