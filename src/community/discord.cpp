/*
 * Shows what the player is doing in the local Discord client. An update takes a ticket, gathers
 * facts from the settings, the game registry and the current page, turns them into an activity
 * object and sends it over the IPC channel if it differs from the last one accepted. Updates come
 * from a 15-second loop, from game-state changes and from page changes, and may overlap; the
 * Discord lock and the tickets put them in order. The connection is kept between updates and
 * dropped after a failure or once the presence is cleared.
 */
#include "community/discord.h"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

#include "base/guarded.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/threads.h"
#include "core/version.h"
#include "game/registry.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace mirn {
namespace {

constexpr std::uint32_t kHandshake = 0;
constexpr std::uint32_t kCommand = 1;
// Bounds the body that discord_read_frame allocates from a length the peer sent.
constexpr std::size_t kMaxFrame = 1024 * 1024;
constexpr auto kRetryAfterFailure = 20s;
constexpr auto kLoopInterval = 15s;
// Discord answers at once; a peer that takes this long is treated as gone.
constexpr auto kExchangeLimit = 5000ms;
// The community's own version runs the client mod, which shows its own presence.
constexpr std::string_view kClientModVersion = "1.21.11";

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kPageTexts{{
    {"home", "On the home page"},
    {"mods", "Browsing mods"},
    {"chat", "Chatting with friends"},
    {"client", "Looking at client features"},
    {"design", "Designing a theme"},
    {"hosting", "Managing own servers"},
    {"bedrock", "Bedrock"},
    {"console", "Reading the game log"},
    {"profiles", "Looking at profiles"},
    {"wardrobe", "Choosing cosmetics"},
    {"partners", "Looking at servers"},
    {"settings", "In the settings"},
}};

// Touched under discord_lock alone. `last_sent` holds the JSON text of the last accepted activity,
// "none" for a cleared presence, or nothing after a failed exchange.
struct DiscordState {
  std::optional<platform::LocalChannel> pipe;
  std::string last_sent;
  std::optional<Instant> last_failure;
  std::uint64_t newest_view = 0;  ///< The ticket of the latest facts that reached the lock.
};

// Updates read their facts before they queue for the Discord lock; a ticket taken before reading lets one that
// lost the race stand aside rather than send an older view over a newer one.
std::atomic<std::uint64_t> view_tickets{0};

// Apart from the Discord lock, so that a page change never waits for an exchange with Discord.
struct PageActivity {
  std::string page = "home";
  // Unix seconds, taken when page_activity is first called.
  std::int64_t launcher_since = unix_time_ms() / 1000;
};

Guarded<PageActivity>& page_activity() {
  static Guarded<PageActivity> activity;
  return activity;
}

std::mutex& discord_lock() {
  static std::mutex lock;
  return lock;
}

DiscordState& discord_state() {
  static DiscordState state;
  return state;
}

std::atomic<BedrockProbe> bedrock_probe{nullptr};

// Nanoseconds since 1970 as text; a clock set before 1970 gives "0".
std::string nonce() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return std::to_string(std::max<std::int64_t>(nanoseconds, 0));
}

// Fills the whole span, since one read may return part of it. The time limit applies to each read,
// so a peer that keeps sending small pieces may take longer in total. An empty span succeeds
// without reading.
Result<void> read_exactly(platform::LocalChannel& pipe, std::span<char> into) {
  while (!into.empty()) {
    const auto got = TRY(pipe.read_some(into, kExchangeLimit));
    if (got == 0) return fail("Discord closed the connection");
    into = into.subspan(got);
  }
  return {};
}

std::uint32_t little_endian(std::span<const char> bytes) {
  std::uint32_t value = 0;
  for (std::size_t index = 0; index < 4; ++index) {
    // The step through unsigned char matters where char is signed: the byte 0x80 would otherwise
    // widen to 0xFFFFFF80 and spoil the higher bytes. The span must hold at least four bytes.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])) << (8 * index);
  }
  return value;
}

// Reads one reply for the frame written, so that it is not left in the channel for the next
// exchange to find. The reply's content is discarded.
Result<void> exchange(platform::LocalChannel& pipe, std::uint32_t opcode, const Json& body) {
  TRY(discord_write_frame(pipe, opcode, body));
  TRY(discord_read_frame(pipe));
  return {};
}

std::optional<platform::LocalChannel> connect_to_discord(const std::string& application_id) {
  const Json handshake{{"v", 1}, {"client_id", application_id}};
  // Tries the endpoints 0 to 9 and keeps the first that completes the handshake. One that opens
  // but does not answer properly is closed, and the search goes on.
  for (int number = 0; number <= 9; ++number) {
    auto pipe = platform::open_local_channel(fmt::format("discord-ipc-{}", number));
    if (!pipe) continue;
    if (exchange(*pipe, kHandshake, handshake)) return std::move(*pipe);
  }
  return std::nullopt;
}

// Copies everything out under short separate locks, so none of them is held while the update waits
// for Discord. When the presence is off, the remaining facts are left at their defaults.
PresenceFacts gather_facts() {
  const auto settings = settings_snapshot();
  PresenceFacts facts;
  facts.off = settings.no_discord || settings.online_status == "OFFLINE";
  if (facts.off) return facts;
  std::string profile_id;
  {
    auto games = lock_game_registry();
    const auto primary = primary_game_profile(*games);
    // Without a record for the primary profile, the state stays "idle" and the profile id stays
    // empty.
    const bool known = games->active.contains(primary) || games->idle.contains(primary);
    if (known) {
      const auto& record = game_record(*games, primary);
      facts.game_state = record.state;
      profile_id = record.profile;
      if (record.since) facts.game_since = static_cast<std::int64_t>(*record.since);
    }
  }
  {
    const auto activity = page_activity().lock();
    facts.page = activity->page;
    facts.launcher_since = activity->launcher_since;
  }
  for (const auto& profile : settings.profiles) {
    if (profile.id == profile_id) {
      facts.profile = profile;
      break;
    }
  }
  // The probe is skipped while a game starts or runs, because discord_activity looks at those
  // states first and would ignore its result.
  if (facts.game_state != "starting" && facts.game_state != "running") {
    if (const auto probe = bedrock_probe.load()) facts.bedrock = probe();
  }
  facts.overlay = settings.overlay.enabled;
  facts.version = std::string(launcher_version());
  if (const auto& domain = deployment_text("communityDomain"); !domain.empty()) {
    facts.website = fmt::format("https://{}", domain);
  }
  return facts;
}

/// Steps 4 to 10 of an update, under the Discord lock.
void send_activity(std::uint64_t ticket, const std::optional<Json>& activity, const std::string& application_id) {
  const auto signature = activity ? to_json_text(*activity) : std::string("none");
  const std::lock_guard guard(discord_lock());
  auto& state = discord_state();
  // With tickets 7 and 8 under way, 8 may get the lock first; 7 then returns here instead of
  // replacing the newer activity.
  if (ticket < state.newest_view) return;
  state.newest_view = ticket;
  // An equal signature counts just while the connection stands; after a reconnect the activity has
  // to be sent again.
  if (state.pipe && signature == state.last_sent) return;
  // Nothing to clear without a connection, so none is opened for it.
  if (!activity && !state.pipe) {
    state.last_sent = "none";
    return;
  }
  if (!state.pipe) {
    // Keeps updates from searching all endpoints again too soon. After a failure at 0 s, a loop
    // pass at 15 s returns here and the one at 30 s tries again.
    if (state.last_failure && elapsed_since(*state.last_failure) < kRetryAfterFailure) return;
    state.pipe = connect_to_discord(application_id);
    if (!state.pipe) {
      state.last_failure = steady_now();
      return;
    }
  }
  const Json command{
      {"cmd", "SET_ACTIVITY"},
      {"nonce", nonce()},
      {"args", {{"pid", platform::current_process_id()}, {"activity", activity.value_or(Json())}}},
  };
  if (exchange(*state.pipe, kCommand, command)) {
    state.last_sent = signature;
    // The cleared presence needs no open connection; the next activity makes a new one.
    if (!activity) state.pipe.reset();
    return;
  }
  // After a failed exchange the channel may hold half a frame or a late reply, so it cannot be
  // reused. The next attempt starts over with a handshake.
  state.pipe.reset();
  state.last_sent.clear();
  state.last_failure = steady_now();
}

void update_in_background() { run_in_background(discord_presence_update); }

}  // namespace

std::optional<std::string_view> page_activity_text(std::string_view key) {
  for (const auto& [page, text] : kPageTexts) {
    if (page == key) return text;
  }
  return std::nullopt;
}

std::optional<Json> discord_activity(const PresenceFacts& facts) {
  if (facts.off) return std::nullopt;
  const auto running = facts.game_state == "running";
  // Past this test a running game has a profile with a version, which the unchecked uses of
  // `facts.profile` in the running branch rely on.
  if (running &&
      (!facts.profile || facts.profile->mc_version.empty() || facts.profile->mc_version == kClientModVersion)) {
    return std::nullopt;
  }
  Json activity = Json::object();
  activity["assets"] = {{"large_image", "zorv_logo_large"},
                        {"large_text", fmt::format("Mirn Client {}", facts.version)},
                        {"small_image", "zorv_logo_small"},
                        {"small_text", "Mirn Client"}};
  if (!facts.website.empty()) activity["buttons"] = Json::array({{{"label", "Website"}, {"url", facts.website}}});
  std::optional<std::int64_t> start;
  if (facts.game_state == "starting") {
    activity["details"] = "Starting Minecraft";
    if (facts.profile) activity["state"] = fmt::format("{} · {}", facts.profile->name, facts.profile->mc_version);
    // A game without a start time of its own counts from the launcher's start.
    start = facts.game_since.value_or(facts.launcher_since);
  } else if (running) {
    activity["details"] = fmt::format("Playing {}", facts.profile->name);
    activity["state"] = fmt::format("Minecraft {}", facts.profile->mc_version);
    start = facts.game_since;
  } else if (facts.bedrock.running) {
    activity["details"] = "Playing Minecraft Bedrock";
    if (facts.overlay) activity["state"] = "with the Mirn overlay";
    // The probe gives milliseconds while the timestamp is in seconds: 90500 becomes 90.
    if (facts.bedrock.started_ms) start = *facts.bedrock.started_ms / 1000;
  } else {
    activity["details"] = "In the launcher";
    activity["state"] = page_activity_text(facts.page).value_or("");
    start = facts.launcher_since;
  }
  if (start) activity["timestamps"] = {{"start", *start}};
  return activity;
}

Result<void> discord_write_frame(platform::LocalChannel& pipe, std::uint32_t opcode, const Json& body) {
  const auto text = to_json_text(body);
  std::string frame;
  frame.reserve(8 + text.size());
  // Opcode first, then length, lowest byte first. Opcode 1 with a 300-byte body gives 01 00 00 00
  // 2C 01 00 00.
  for (const auto value : {opcode, static_cast<std::uint32_t>(text.size())}) {
    for (int index = 0; index < 4; ++index) frame.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
  }
  frame += text;
  return pipe.write_all(frame, kExchangeLimit);
}

Result<std::pair<std::uint32_t, std::string>> discord_read_frame(platform::LocalChannel& pipe) {
  std::array<char, 8> header{};
  TRY(read_exactly(pipe, header));
  const auto opcode = little_endian(std::span(header).first(4));
  const auto length = little_endian(std::span(header).last(4));
  // Checked before the allocation, since a 32-bit length could ask for almost 4 GiB.
  if (length > kMaxFrame) return fail("Discord frame too long");
  std::string body(length, '\0');
  TRY(read_exactly(pipe, body));
  return std::pair{opcode, std::move(body)};
}

void discord_presence_update() {
  const auto& application_id = deployment_text("discordApplicationId");
  if (application_id.empty()) return;
  const auto ticket = ++view_tickets;
  send_activity(ticket, discord_activity(gather_facts()), application_id);
}

void set_page_activity(std::string_view key) {
  // An unknown key leaves the remembered page as it was and starts no update.
  if (!page_activity_text(key)) return;
  page_activity().lock()->page = key;
  update_in_background();
}

void start_discord_presence(BedrockProbe probe) {
  // Stored before the listener and the loop exist, so the first update can already use it.
  bedrock_probe = probe;
  add_game_state_listener(update_in_background);
  run_in_background([] {
    for (;;) {
      discord_presence_update();
      sleep_for(kLoopInterval);
    }
  });
}

}  // namespace mirn
