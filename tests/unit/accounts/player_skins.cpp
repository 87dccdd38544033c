#include "accounts/player_skins.h"

#include <future>

#include "accounts/capes.h"
#include "accounts/sign_in_support.h"
#include "accounts/skin_library.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "server/ui_request.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

// Has to agree with the port written into the host text in get().
constexpr std::uint16_t kPort = 47629;

// Calls the request handler directly, so a test needs no listening server and sees status, headers
// and body as plain values.
UiAnswer get(std::string_view path) { return handle_ui_request("127.0.0.1:47629", path, kPort); }

// Cached accounts live in the process, not in the temporary folder, so they are forgotten on both
// sides of each test.
class PlayerSkins : public TempFolderTest {
 public:
  PlayerSkins() { forget_cached_accounts(); }
  ~PlayerSkins() override {
    if (auto* services = StandIns::shared()) {
      services->command({{"do", "offline"}, {"value", false}});
      services->command({{"do", "set"}, {"service", "microsoft"}, {"key", "skinRefusal"}, {"value", nullptr}});
    }
    forget_cached_accounts();
  }
};

TEST_F(PlayerSkins, LooksAPlayerUpOnceAndSharesTheCacheAcrossLetterCase) {
  NEED_STAND_INS();
  // Earlier tests may have left lookups in the shared log, so only the growth from here on counts.
  const auto lookups = services->requests("/users/profiles/minecraft/").size();
  const auto meta = must(fetch_player_skin("Kestrel"));
  EXPECT_TRUE(meta.slim);
  EXPECT_TRUE(meta.has_cape);
  EXPECT_EQ(services->requests("/users/profiles/minecraft/").size(), lookups + 1);
  // Both spellings map to kestrel.png and kestrel.json, so this call is answered from the cache
  // and the count stays at one more than before.
  EXPECT_EQ(must(fetch_player_skin("KESTREL")), meta);
  EXPECT_EQ(services->requests("/users/profiles/minecraft/").size(), lookups + 1);
  EXPECT_TRUE(is_file(skin_cache_dir() / "kestrel.png"));
  // Compares the exact text, which fixes the key order and the absence of spaces. The doubled
  // braces are fmt's way of writing single ones.
  EXPECT_EQ(must(read_file(skin_cache_dir() / "kestrel.json")),
            fmt::format(R"({{"slim":true,"hasCape":true,"at":{}}})", meta.at));

  const auto facts = get("/skin/Kestrel.json");
  EXPECT_EQ(facts.body, skin_cache_meta_json(meta));
  EXPECT_EQ(facts.headers,
            (std::vector{ui_header("Content-Type", "application/json"), ui_header("Cache-Control", "no-store")}));
  EXPECT_EQ(get("/skin/Kestrel.png").body, must(read_file(skin_cache_dir() / "kestrel.png")));
  EXPECT_EQ(get("/skin/Kestrel.cape.png").status, 200);

  // A player without a cape loses an older cape file, and the cape route misses.
  must(write_file(skin_cache_dir() / "brindle.cape.png", "old"));
  EXPECT_FALSE(must(fetch_player_skin("Brindle")).has_cape);
  EXPECT_FALSE(path_exists(skin_cache_dir() / "brindle.cape.png"));
  EXPECT_EQ(get("/skin/Brindle.cape.png").body, "not found");
}

TEST_F(PlayerSkins, RefusesBadNamesAndMissesBadPathsWithoutTouchingAnything) {
  // Seventeen letters are one more than a Minecraft name may have. The other names are empty or
  // hold something besides ASCII letters, digits and underscores; as cache files are named after
  // the player, the refusal also keeps ".." out of a path.
  for (const auto* name : {"", "abcdefghijklmnopq", "a-b", "a b", "..", "Ä"}) {
    EXPECT_EQ(error_of(fetch_player_skin(name)), "bad name") << name;
  }
  for (const auto* path :
       {"/skin/", "/skin/.png", "/skin/abc", "/skin/a-b.json", "/mccape/.png", "/mccape/xyz.png", "/skinlib/abc.png"}) {
    const auto answer = get(path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.body, "not found") << path;
  }
  EXPECT_EQ(get(fmt::format("/mccape/{}", std::string(81, 'a'))).status, 404);
  // A successful fetch would have created this folder, so its absence shows that the refusals came
  // before anything was written.
  EXPECT_FALSE(path_exists(skin_cache_dir()));
  // Both arguments are bad here; the error shows that the profile is checked before the name.
  EXPECT_EQ(error_of(save_player_skin("nope", "a-b")), "unknown profile");
}

TEST_F(PlayerSkins, AStaleEntryStandsInWhenTheRefetchFailsButAMissingImageDoesNot) {
  NEED_STAND_INS();
  const auto meta = must(fetch_player_skin("Brindle"));
  ClockShift clock;
  // Together with the minute added below this makes six hours, the age at which an entry stops
  // being fresh. At 5 h 59 min it still is.
  clock.advance(std::chrono::hours(5) + std::chrono::minutes(59));
  // Goes offline only after the first fetch has filled the cache. From here on a successful answer
  // can only come from disk.
  services->command({{"do", "offline"}, {"value", true}});
  EXPECT_EQ(must(fetch_player_skin("Brindle")), meta);  // Still fresh: no request.
  clock.advance(std::chrono::minutes(1));
  EXPECT_EQ(must(fetch_player_skin("Brindle")), meta);  // Stale, and the refetch failed.
  // Removes the picture but leaves the facts file. Facts alone are no usable entry, so the failed
  // refetch now shows as an error.
  must(platform::remove_file(skin_cache_dir() / "brindle.png"));
  EXPECT_EQ(error_of(fetch_player_skin("Brindle")), "player not found");
}

TEST_F(PlayerSkins, OneHangingLookupHoldsUpOnlyItsOwnPlayer) {
  NEED_STAND_INS();
  services->fault("/users/profiles/minecraft/OldTimer", {{"stall", true}, {"id", "hang"}});
  // The async policy forces a thread of its own. A deferred call would not start before get(), and
  // the wait below would run out.
  auto hanging = std::async(std::launch::async, [] { return fetch_player_skin("OldTimer"); });
  // Waits until the lookup has really reached the service. Without this, the second fetch could
  // finish before the first one hangs and would prove nothing.
  poll_until([&] { return !services->requests("/users/profiles/minecraft/OldTimer").empty(); }, 10s, 5ms);
  // The release comes only after this line, so a lock held across the whole lookup would block the
  // test here.
  EXPECT_TRUE(must(fetch_player_skin("Brindle")).at > 0);
  // Has to come before the future is read or destroyed, as both wait for the thread to end.
  services->command({{"do", "release"}, {"id", "hang"}});
  EXPECT_TRUE(hanging.get().has_value());
}

TEST_F(PlayerSkins, KeepsAPlayersSkinForAProfile) {
  NEED_STAND_INS();
  // Saving a skin accepts known profile ids only, so the profile goes into the settings first.
  lock_settings()->profiles = {Profile{.id = "quarlix"}};
  // Three results are told apart in this test: no value when nothing is saved, an empty name when
  // the facts hold no player, and an error when the facts are not valid JSON.
  EXPECT_EQ(must(saved_skin_player("quarlix")), std::nullopt);
  EXPECT_TRUE(must(save_player_skin("quarlix", "Kestrel")));
  EXPECT_EQ(must(saved_skin_player("quarlix")), "Kestrel");
  EXPECT_EQ(must(read_file(saved_skin_image_path("quarlix"))), must(read_file(skin_cache_dir() / "kestrel.png")));
  must(write_file(saved_skin_meta_path("quarlix"), "{}"));
  EXPECT_EQ(must(saved_skin_player("quarlix")), "");
  must(write_file(saved_skin_meta_path("quarlix"), "{"));
  // error_of gives "(no error)" for a success, so this asks for some error without fixing its
  // wording.
  EXPECT_NE(error_of(saved_skin_player("quarlix")), "(no error)");
  clear_saved_skin("quarlix");
  // The second call finds nothing left to delete and has to pass quietly.
  clear_saved_skin("quarlix");
  EXPECT_FALSE(path_exists(saved_skin_image_path("quarlix")));
}

TEST_F(PlayerSkins, ServesLibraryPicturesAndGameCapesByTheirIds) {
  NEED_STAND_INS();
  // Forty characters is the length of a SHA-1 digest in hex, the form of a library id. The loop
  // below tries 39 and 41.
  const auto id = std::string(40, 'a');
  must(write_file(must(skin_file_path(id)), "picture"));
  EXPECT_EQ(get(fmt::format("/skinlib/{}.png", id)).body, "picture");
  for (const auto& miss : {id.substr(1), id + "a"}) EXPECT_EQ(get(fmt::format("/skinlib/{}.png", miss)).status, 404);
  // The extension is compared with its letter case.
  EXPECT_EQ(get(fmt::format("/skinlib/{}.PNG", id)).status, 404);

  const auto url = as_text(member(services->command({{"do", "call"},
                                                     {"service", "skins"},
                                                     {"method", "addTexture"},
                                                     {"args", {"ABCDEF", encode_base64("cape")}}}),
                                  "result"));
  EXPECT_EQ(get("/mccape/ABCDEF").body, "cape");
  EXPECT_EQ(get("/mccape/ABCDEF.png").body, "cape");
  // Two paths, with and without .png, led to one download, so the second answer came from the
  // cache file. Its name keeps the capitals of the id, unlike the files of players.
  EXPECT_EQ(services->requests(url).size(), 1U);
  EXPECT_EQ(must(read_file(skin_cache_dir() / "mccape-ABCDEF.png")), "cape");
}

TEST_F(PlayerSkins, ServesAModsIconFromInsideItsJar) {
  lock_settings()->profiles = {Profile{.id = "quarlix"}};
  const auto mods = instance_dir("quarlix") / "mods";
  // The manifest writes the icon path with a leading slash while the archive entry has none, so
  // the slash must be dropped to find it.
  must(write_file(must(mods.child("sodium.jar")),
                  zip_of({{"fabric.mod.json", R"({"id":"sodium","version":"1","icon":"/assets/icon.png"})"},
                          {"assets/icon.png", "icon bytes"}})));
  must(write_file(must(mods.child("plain.jar")), zip_of({{"fabric.mod.json", R"({"id":"plain","version":"1"})"}})));
  const auto icon = get("/modicon/quarlix/sodium.jar");
  EXPECT_EQ(icon.body, "icon bytes");
  EXPECT_EQ(icon.headers,
            (std::vector{ui_header("Content-Type", "image/png"), ui_header("Cache-Control", "max-age=3600")}));
  // Covers a jar that names no icon, a name that is only a dot, an encoded backslash (%5C), an
  // unknown profile and a missing file name. This route words its miss differently from the skin
  // routes.
  for (const auto* path : {"/modicon/quarlix/plain.jar", "/modicon/quarlix/.", "/modicon/quarlix/a%5Cb.jar",
                           "/modicon/nobody/sodium.jar", "/modicon/quarlix", "/modicon/quarlix/"}) {
    const auto answer = get(path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.body, "404 page not found") << path;
  }
}

// Gives the upload tests a suite name of their own while keeping the reset of the refusal setting.
class SkinUpload : public PlayerSkins {};

TEST_F(SkinUpload, PutsThePendingSkinOnItsOwnAccountOnly) {
  NEED_SIGN_IN_STAND_INS();
  sign_in_as(*services, "ada@example.test");
  // Kept as a copy, because signed_in() reads the active account and Bo takes that place below.
  const auto ada = signed_in();
  using std::string_view_literals::operator""sv;
  // The sv literal carries its length, so the zero bytes survive; a plain C string would end at
  // the first one. Both sizes are 0x40, which is 64 pixels. The space after the last \x40 ends
  // that escape.
  const std::string image("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40 image bytes"sv);
  const auto id = text_at(must(skin_add_file(encode_base64(image), "Knight.png", "slim")), "id");
  must(skin_equip(id, ""));

  sign_in_as(*services, "bo@example.test");
  // The pending change carries Ada's uuid, so Bo's upload sends nothing, returns no name and
  // leaves the change waiting.
  EXPECT_EQ(must(upload_skin(signed_in())), std::nullopt);
  EXPECT_TRUE(peek_skin_index().pending.has_value());

  services->command({{"do", "set"},
                     {"service", "microsoft"},
                     {"key", "skinRefusal"},
                     {"value", {{"status", 400}, {"body", {{"errorMessage", "Invalid skin"}}}}}});
  // The service's own message is shown when the body has one; the answer with status 500 below has
  // no body, so the status stands in for it.
  EXPECT_EQ(error_of(upload_skin(ada)), "Mojang refused the skin: Invalid skin");
  services->command({{"do", "set"}, {"service", "microsoft"}, {"key", "skinRefusal"}, {"value", {{"status", 500}}}});
  EXPECT_EQ(error_of(upload_skin(ada)), "Mojang refused the skin: HTTP 500");
  // A refusal keeps the pending change, which is what lets the next upload try again.
  EXPECT_TRUE(peek_skin_index().pending.has_value());

  services->command({{"do", "set"}, {"service", "microsoft"}, {"key", "skinRefusal"}, {"value", nullptr}});
  EXPECT_EQ(must(upload_skin(ada)), "Knight");
  const auto uploads =
      list_at(services->command({{"do", "get"}, {"service", "microsoft"}, {"key", "uploads"}}), "value");
  // The two refused uploads are recorded as well as the accepted one, hence three, with the
  // accepted one last.
  ASSERT_EQ(uploads.size(), 3U);
  EXPECT_EQ(text_at(uploads.back(), "variant"), "slim");
  EXPECT_TRUE(
      list_at(services->command({{"do", "get"}, {"service", "microsoft"}, {"key", "violations"}}), "value").empty());

  const auto index = peek_skin_index();
  EXPECT_FALSE(index.pending);
  ASSERT_EQ(index.current.size(), 1U);
  // Texture addresses end in a digest of the picture; here it is the SHA-1 of the uploaded bytes,
  // which is also the library id.
  EXPECT_EQ(index.current[0].url,
            "https://textures.minecraft.net/texture/" + digest_of(platform::DigestKind::kSha1, image));
  EXPECT_EQ(index.entries[0].url, index.current[0].url);
  EXPECT_GT(index.entries[0].used, 0);
  // The library view reports the skin of the active account, and that was still Bo.
  sign_in_as(*services, "ada@example.test");
  EXPECT_EQ(text_at(must(load_skin_library(false)), "current"), id);
}

TEST_F(SkinUpload, ADroppedEntryClearsThePendingChangeWithoutARequest) {
  NEED_SIGN_IN_STAND_INS();
  sign_in_as(*services, "ada@example.test");
  SkinIndex index;
  // Uses the signed-in account's own uuid, so the account check passes and the missing library
  // entry alone decides.
  index.pending = PendingSkin{signed_in().uuid, std::string(40, 'c'), "classic", 1};
  must(save_skin_index(index));
  const auto before = services->requests("/minecraft/profile/skins").size();
  EXPECT_EQ(must(upload_skin(signed_in())), std::nullopt);
  EXPECT_FALSE(peek_skin_index().pending);
  EXPECT_EQ(services->requests("/minecraft/profile/skins").size(), before);
}

TEST_F(SkinUpload, ListsAndSwitchesTheAccountsCapes) {
  NEED_SIGN_IN_STAND_INS();
  EXPECT_EQ(error_of(list_capes()), "not logged in");
  microsoft(*services, "dress",
            {"ada@example.test",
             {{"capes",
               {{{"id", "c1"}, {"state", "ACTIVE"}, {"url", "http://t/1"}, {"alias", "Migrator"}},
                {{"id", "c2"}, {"state", "INACTIVE"}, {"url", "http://t/2"}, {"alias", "Vanilla"}}}}}});
  sign_in_as(*services, "ada@example.test");
  EXPECT_EQ(text_at(must(list_capes()), "active"), "c1");
  const auto worn = must(set_active_cape("c2"));
  EXPECT_EQ(to_json_text(worn), R"({"capes":[{"id":"c1","alias":"Migrator","url":"http://t/1","active":false},)"
                                R"({"id":"c2","alias":"Vanilla","url":"http://t/2","active":true}],"active":"c2"})");
  // The id has to be among the account's capes. An empty id, tried next, is no error but takes the
  // cape off.
  EXPECT_EQ(error_of(set_active_cape("c9")), "This account does not own that cape");
  EXPECT_EQ(text_at(must(set_active_cape("")), "active"), "");
  EXPECT_TRUE(
      list_at(services->command({{"do", "get"}, {"service", "microsoft"}, {"key", "violations"}}), "value").empty());
  microsoft(*services, "dress", {"ada@example.test", Json::object()});
}

TEST(Capes, ReadsTheProfilesCapesLeniently) {
  EXPECT_EQ(to_json_text(parse_capes(json("[]"))), R"({"capes":[],"active":""})");
  EXPECT_EQ(to_json_text(parse_capes(json(R"({"capes":[]})"))), R"({"capes":[],"active":""})");
  // A url that is a number and a missing alias both become empty text. With two capes marked
  // ACTIVE both keep the flag, and the later one, b, is named as active.
  EXPECT_EQ(
      to_json_text(parse_capes(json(R"({"capes":[{"id":"a","state":"ACTIVE","url":5},{"id":"b","state":"ACTIVE"}]})"))),
      R"({"capes":[{"id":"a","alias":"","url":"","active":true},{"id":"b","alias":"","url":"","active":true}],"active":"b"})");
}

}  // namespace
}  // namespace mirn
