#include "mods/profile_mods.h"

#include "base/encoding.h"
#include "base/lists.h"
#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/zip.h"
#include "mods/mod_files.h"
#include "mods/pack_export.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "support/named_pipe.h"
#include "support/stand_ins.h"
#include "support/ui_recorder.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using namespace std::chrono_literals;

// Starts each test with one editable profile, "pack", and an empty mods folder. Tests create jars
// by hand or through installs, then compare the folder with the saved lists.
class ProfileModsTest : public TempFolderTest {
 protected:
  // The lists cover the different states a wanted mod can have without a jar: sodium is a
  // recommended mod that is on, zoomify an added mod that is on, and appleskin an added mod that
  // is switched off, so it stands in both extra_mods and disabled_mods.
  ProfileModsTest() {
    auto config = default_config();
    auto profile = default_profile();
    profile.id = "pack";
    profile.locked = false;
    profile.optional = {"sodium"};
    profile.extra_mods = {"zoomify", "appleskin"};
    profile.disabled_mods = {"appleskin"};
    config.profiles = {default_profile(), profile};
    must(replace_config(std::move(config)));
    must(create_directories(mods));
  }

  // The archive holds nothing but the metadata, which is enough for a listing to read a name. With
  // the default empty object there is no name inside, so the listing has to fall back on the file
  // name.
  void jar(std::string_view name, const Json& metadata = Json::object()) {
    must(write_file(must(mods.child(name)), zip_of({{"fabric.mod.json", to_json_text(metadata)}})));
  }

  // Returns a copy because the pointer leads into a temporary snapshot that is gone once the
  // statement ends. Each call takes a new snapshot, so it sees changes made since the last one.
  static Profile saved() { return *find_profile(settings_snapshot(), "pack"); }

  // Keeps the order in which the entries come, and the tests compare it exactly: "Y.JAR" is
  // expected before "x.jar.disabled", capitals first.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(mods)) names.push_back(entry.name);
    return names;
  }

  // Initialised before the constructor's body runs, which relies on it to create the folder.
  Path mods = instance_dir("pack") / "mods";
};

// Mixes jars that are on, off, required and nameless with wanted mods that have no jar yet, so one
// listing has to merge the folder, the profile's lists and the record.
TEST_F(ProfileModsTest, PackModsPutRequiredFirstThenNames) {
  jar("b.jar", {{"name", "beta"}});
  jar("A.jar", {{"name", "Alpha"}});
  jar("a.jar.disabled", {{"name", "alpha"}});
  jar("plain.jar.disabled");
  // The record makes A.jar the file of fabric-api, a required mod. That alone lifts it above
  // "alpha", whose name differs only in case, and marks it as locked.
  write_managed_mods(mods, {{"fabric-api", "A.jar"}});
  const auto rows = must(list_pack_mods("pack"));
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(text_at(row, "name"));
  EXPECT_EQ(names[0], "Alpha");
  EXPECT_TRUE(flag_at(rows[0], "locked"));
  // Names are compared without regard to case: "beta" comes before "C2ME", while plain byte order
  // would put the capital C first. The slice needs at least five rows.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.begin() + 5),
            (std::vector<std::string>{"alpha", "appleskin", "beta", "C2ME"}))
      << "pending recommended mods come in by name too";
  // Precondition: a row with this slug exists, as the search result is dereferenced without a
  // check. The row is returned as a copy.
  const auto row_of = [&](std::string_view slug) {
    return *std::ranges::find_if(rows, [&](const Json& row) { return text_at(row, "slug") == slug; });
  };
  EXPECT_FALSE(flag_at(row_of("appleskin"), "enabled")) << "a switched-off extra mod without a jar";
  // Sodium is in the optional list but has no jar, so it is shown as still to come.
  EXPECT_TRUE(flag_at(row_of("sodium"), "pending"));
  // Modmenu is recommended but not in this profile's optional list, so its row is there and off.
  EXPECT_FALSE(flag_at(row_of("modmenu"), "enabled"));
  // This jar has no name in its metadata, so the row is named after "plain.jar.disabled" with both
  // endings cut off.
  EXPECT_TRUE(std::ranges::any_of(rows, [](const Json& row) { return text_at(row, "name") == "plain"; }));

  // The two are b.jar and A.jar; a.jar.disabled and plain.jar.disabled drop out.
  EXPECT_EQ(list_installed_mods("pack").size(), 2) << "switched-off jars are not listed";
  // An unknown profile gives null, which a caller can tell from the empty list of a profile
  // without mods.
  EXPECT_TRUE(list_installed_mods("nobody").is_null());
}

// A jar without a slug is the user's own and is only renamed, since nothing could fetch it again.
// A mod with a slug is switched through the profile's lists, and its jar can go because a sync can
// restore it.
TEST_F(ProfileModsTest, SwitchingRenamesOwnJarsAndChangesListsOfWantedOnes) {
  jar("x.jar");
  jar("Y.JAR.DISABLED");
  must(set_mod_enabled("pack", "x.jar", "", false));
  // The ending is recognised in any case and cut off, and the rest of the name keeps its capitals:
  // "Y.JAR.DISABLED" becomes "Y.JAR".
  must(set_mod_enabled("pack", "Y.JAR.DISABLED", "", true));
  // Switching on what is on already succeeds and changes nothing.
  must(set_mod_enabled("pack", "Y.JAR", "", true));
  EXPECT_THAT(files(), ElementsAre("Y.JAR", "x.jar.disabled"));

  jar("zoomify-1.jar");
  // Zoomify stays in extra_mods and is added to disabled_mods behind appleskin, and its jar is
  // deleted instead of renamed.
  must(set_mod_enabled("pack", "zoomify-1.jar", "zoomify", false));
  EXPECT_EQ(saved().disabled_mods, (std::vector<std::string>{"appleskin", "zoomify"}));
  EXPECT_FALSE(is_file(mods / "zoomify-1.jar")) << "the next sync brings it back when it is on";
  // A recommended mod is switched off by leaving the optional list, not by entering disabled_mods.
  // No jar is needed for it, so the file name may be empty.
  must(set_mod_enabled("pack", "", "sodium", false));
  EXPECT_TRUE(saved().optional.empty());

  EXPECT_EQ(error_of(set_mod_enabled("pack", "", "", true)), "unknown mod");
  // No c.jar exists here, so the refusal comes from the slug alone, and it applies to switching on
  // as well.
  EXPECT_EQ(error_of(set_mod_enabled("pack", "c.jar", "quarlix-client", true)), "the Quarlix client needs this mod");
  EXPECT_EQ(error_of(set_mod_enabled("nobody", "x.jar", "", true)), "unknown profile");
}

// Removal must stay inside the mods folder whatever path it is given, and has to clear the jar,
// the profile's list and the record together.
TEST_F(ProfileModsTest, RemovingTakesTheLastNameOnlyAndForgetsTheMod) {
  jar("x.jar");
  jar("zoomify.jar");
  jar("api.jar");
  // Has the same name one folder up, so a removal that followed the path out of the mods folder
  // would be noticed.
  must(write_file(instance_dir("pack") / "x.jar", "outside"));
  write_managed_mods(mods, {{"zoomify", "zoomify.jar"}, {"fabric-api", "api.jar"}});
  // Both kinds of slash count as separators, so "sub/dir\x.jar" is cut to "x.jar" and the jar
  // directly in the mods folder goes.
  must(remove_mod("pack", "sub/dir\\x.jar"));
  must(remove_mod("pack", "zoomify.jar"));
  // A jar that is already gone is no error, so a repeated request succeeds.
  must(remove_mod("pack", "gone.jar"));
  EXPECT_THAT(files(), ElementsAre("api.jar"));
  EXPECT_TRUE(is_file(instance_dir("pack") / "x.jar"));
  // Zoomify was found through the record, which maps its slug to zoomify.jar, and left extra_mods
  // with its file. Appleskin had no part in it and stays.
  EXPECT_EQ(saved().extra_mods, std::vector<std::string>{"appleskin"});
  EXPECT_EQ(read_managed_mods(mods), (ManagedMods{{"fabric-api", "api.jar"}}));

  // The record names api.jar as the file of fabric-api, and required mods are refused.
  EXPECT_EQ(error_of(remove_mod("pack", "api.jar")), "the Quarlix client needs this mod");
  EXPECT_THAT(error_of(remove_mod("pack", "..")), testing::StartsWith("unsafe file name"));
}

// Follows installs through the settings, the record and the disk: by project, by chosen version,
// and for a shader, which has a folder and record of its own.
TEST_F(ProfileModsTest, InstallsComeBackOnAndUpdatesFailWithoutAVersion) {
  NEED_STAND_INS();
  advance_clock(std::chrono::seconds(1201));
  // Switched off before, installed again: on, or the sync would install nothing.
  must(install_project("pack", " AppleSkin ", ""));
  // The request's " AppleSkin " is trimmed and put in lower case before it is looked up. Otherwise
  // it would not match the "appleskin" in disabled_mods, and the mod would stay off.
  EXPECT_TRUE(saved().disabled_mods.empty());
  EXPECT_TRUE(read_managed_mods(mods).contains("appleskin"));

  EXPECT_THAT(error_of(update_mod("pack", "no-such-mod-at-all")), testing::HasSubstr("HTTP 404"));
  // Blanks alone count as no project, since the check comes after trimming.
  EXPECT_EQ(error_of(install_project("pack", " ", "")), "missing project");
  EXPECT_EQ(error_of(install_project("pack", "x", "plugin")), "unknown project type");

  // A recommended mod installed by version stays in its own list, so switching it off keeps it off.
  const auto version = member(services->command({{"do", "call"},
                                                 {"service", "modrinth"},
                                                 {"method", "addVersion"},
                                                 {"args", {"modmenu", {{"number", "9.9"}}}}}),
                              "result");
  must(install_project_version("pack", "modmenu", text_at(version, "id")));
  EXPECT_TRUE(has_item(saved().optional, "modmenu"));
  EXPECT_FALSE(has_item(saved().extra_mods, "modmenu"));
  // The chosen version is pinned by its id, not by its number "9.9".
  EXPECT_EQ(saved().pinned_mods.at("modmenu"), text_at(version, "id"));
  EXPECT_TRUE(is_file(mods / "modmenu-9.9.jar"));
  // For a recommended mod this takes the slug out of the optional list and deletes the jar, though
  // the jar came from a chosen version.
  must(set_mod_enabled("pack", "modmenu-9.9.jar", "modmenu", false));
  EXPECT_FALSE(has_item(saved().optional, "modmenu"));
  EXPECT_FALSE(is_file(mods / "modmenu-9.9.jar"));
  EXPECT_THAT(error_of(install_project_version("pack", "modmenu", "no-such-version")), testing::HasSubstr("HTTP 404"));

  must(install_project("pack", "complementary-reimagined", "shader"));
  // Other project types are recorded in the folder they are installed to, as slug and file name,
  // apart from the record of managed mods.
  EXPECT_EQ(read_project_files(instance_dir("pack") / "shaderpacks").at("complementary-reimagined"),
            "complementary-reimagined-5.0.zip");
}

// A failed install must undo what its own request changed and nothing more. The starting lists
// hold one mod for each case: wanted and on, wanted but off, and not listed at all.
TEST_F(ProfileModsTest, AModThatCannotBeInstalledLeavesTheProfileAsItWas) {
  NEED_STAND_INS();
  advance_clock(std::chrono::seconds(1201));
  // The services are shared between tests, so random names make sure that these projects really
  // are unknown there.
  const auto suffix = to_hex(platform::random_bytes(4));
  const auto missing = "missing-" + suffix;
  const auto off = "off-" + suffix;
  const auto wanted = "wanted-" + suffix;
  {
    // The block ends the lock on the settings before the requests below, which change the settings
    // themselves.
    auto settings = lock_settings();
    auto* pack = find_profile(*settings, "pack");
    // Appleskin is left out so that the first install has to add it. The project behind `wanted`
    // does not exist, so each sync here reports it as failed, while `off` is not tried as long as
    // it is disabled.
    pack->extra_mods = {"zoomify", off, wanted};
    pack->disabled_mods = {off};
  }
  // Compared as a set because only membership matters here; another test checks the order.
  const auto extra = [] {
    const auto list = saved().extra_mods;
    return std::set<std::string>(list.begin(), list.end());
  };
  // The state after the first install: the three mods from the start plus appleskin, which did
  // install although the same sync failed on `wanted`.
  const std::set<std::string> kept{"zoomify", off, wanted, "appleskin"};

  // Wanted before, it stays; so does a mod installed while another one failed.
  EXPECT_EQ(error_of(install_project("pack", "appleskin", "mod")), "could not install: " + wanted);
  EXPECT_EQ(extra(), kept);
  // The mod asked for is itself the one that fails, yet it was in the list before the request, so
  // it has to stay.
  EXPECT_EQ(error_of(install_project("pack", wanted, "mod")), "could not install: " + wanted);
  EXPECT_EQ(extra(), kept);

  // Added by the request, it leaves again; switched off before, it is off again. The reply is the sync's error.
  EXPECT_THAT(error_of(install_project("pack", " Missing-" + suffix, "")),
              testing::AllOf(testing::StartsWith("could not install: "), testing::HasSubstr(missing)));
  // Asking for it switches it on for the sync, and the failure has to switch it off again.
  // `wanted` fails in the same sync, so the test looks for the name within the error instead of
  // comparing the whole text.
  EXPECT_THAT(error_of(install_project("pack", off, "mod")), testing::HasSubstr(off));
  EXPECT_EQ(extra(), kept);
  EXPECT_EQ(saved().disabled_mods, std::vector<std::string>{off});

  // A chosen version whose file never comes whole takes its pin along.
  const auto broken = "broken-" + suffix;
  const auto stand_in = [&](std::string_view method, const Json& args) {
    return member(services->command({{"do", "call"}, {"service", "modrinth"}, {"method", method}, {"args", args}}),
                  "result");
  };
  stand_in("addProject", {{{"slug", broken}}});
  const auto version = stand_in("addVersion", {broken, Json::object()});
  // The fault has no limit on its number of times, so retries get a corrupt file too and the
  // install has to fail.
  services->fault(text_at(member(version, "files")[0], "url"), {{"corrupt", true}});
  EXPECT_THAT(error_of(install_project_version("pack", broken, text_at(version, "id"))), testing::HasSubstr(broken));
  EXPECT_EQ(extra(), kept);
  // A pin left behind would tie a later install of this project to the version that failed.
  EXPECT_FALSE(saved().pinned_mods.contains(broken));
}

/// Two requests on one profile at once, the first held back by the stand-in on a download of its sync.
class ModRequestsAtOnceTest : public ProfileModsTest {
 protected:
  Json call(std::string_view method, const Json& args) {
    return member(services->command({{"do", "call"}, {"service", "modrinth"}, {"method", method}, {"args", args}}),
                  "result");
  }

  /// A new project with one version per number, the later ones newer; gives the versions.
  std::vector<Json> project(const std::string& slug, std::initializer_list<std::string_view> numbers) {
    call("addProject", {{{"slug", slug}}});
    std::vector<Json> versions;
    // The month is a single digit behind a fixed zero, so dates are valid for up to nine numbers:
    // {"1.0", "2.0"} are published on 2026-01-01 and 2026-02-01.
    int month = 1;
    for (const auto number : numbers) {
      const auto published = fmt::format("2026-0{}-01T00:00:00Z", month++);
      versions.push_back(call("addVersion", {slug, {{"number", number}, {"published", published}}}));
    }
    return versions;
  }

  static std::string file_url(const Json& version) { return text_at(member(version, "files")[0], "url"); }

  /// Whether a request said in the activity log that it waits for the running change.
  bool heard_waiting() {
    const auto lines = recorder.take_page_events("log");
    return std::ranges::any_of(lines, [](const Json& line) { return as_text(line).starts_with("Mods: waiting"); });
  }

  /// Runs `first` until its sync asks for `held`, then `second` until it is done, waits for its turn or `arrived`
  /// says that its change is in; then lets the download go and waits for both.
  void interleave(
      const std::string& held, const std::function<void()>& first, const std::function<void()>& second,
      const std::function<bool()>& arrived = [] { return false; }) {
    // The URL also serves as the id of the fault, so the release below frees this download and no
    // other.
    services->fault(held, {{"stall", true}, {"id", held}});
    // Drops what was recorded earlier, so that an old waiting line is not taken for one of the
    // second request.
    recorder.take();
    auto one = must(start_thread(first));
    // A request for the held URL proves that the first sync is under way. Starting the second
    // before that would leave the order to chance.
    ASSERT_TRUE(poll_until([&] { return !services->requests(held).empty(); }, 20s, 5ms));
    // Set by the second thread and read by this one, hence atomic.
    std::atomic<bool> done = false;
    auto two = must(start_thread([&] {
      second();
      done = true;
    }));
    // A failure here must not end the function: the release and the joins below still have to run,
    // or the first request would stay stalled.
    EXPECT_TRUE(poll_until([&] { return done || heard_waiting() || arrived(); }, 20s, 5ms));
    services->command({{"do", "release"}, {"id", held}});
    one.join();
    two.join();
  }

  // Skipping here keeps the test body from running, so the bodies may use `services` without
  // checking it.
  void SetUp() override {
    services = StandIns::shared();
    if (services == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
    advance_clock(std::chrono::seconds(1201));
  }

  StandIns* services = nullptr;
  UiRecorder recorder;
  // New for each test, because projects and faults live on in the shared services.
  std::string suffix = to_hex(platform::random_bytes(4));
};

// The first request updates a mod whose new jar is held back; the second changes a mod after it in the sync's order.
TEST_F(ModRequestsAtOnceTest, AModRemovedOrSwitchedOffDuringASyncStaysAway) {
  // `disabled` tells the two outcomes apart: a mod switched off stays in extra_mods and is also in
  // disabled_mods, while a removed one is in neither.
  struct Case {
    std::string_view name;
    std::function<Result<Json>(const std::string& jar, const std::string& slug)> change;
    bool disabled;
  };
  const Case cases[] = {
      {"removed", [](const std::string& jar, const std::string&) { return remove_mod("pack", jar); }, false},
      {"switched off",
       [](const std::string& jar, const std::string& slug) { return set_mod_enabled("pack", jar, slug, false); }, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The length of the case's name keeps the slugs of the two cases apart: "removed" gives
    // early-7 and "switched off" gives early-12.
    const auto early = fmt::format("early-{}-{}", test.name.size(), suffix);
    const auto late = fmt::format("late-{}-{}", test.name.size(), suffix);
    const auto early_versions = project(early, {"1.0", "2.0"});
    project(late, {"1.0"});
    {
      auto settings = lock_settings();
      auto* pack = find_profile(*settings, "pack");
      pack->extra_mods = {early, late};
      // Pinned to 1.0, so that the update below has a newer version to fetch and a download that
      // can be held.
      pack->pinned_mods = {{early, text_at(early_versions[0], "id")}};
    }
    // This sync puts both mods on disk, early at 1.0 and late at its only version, before the race
    // begins.
    must(install_project("pack", late, "mod"));
    const auto late_jar = late + "-1.0.jar";
    ASSERT_TRUE(is_file(must(mods.child(late_jar))));

    // Starts as an error, so a request that never ran cannot pass for a success.
    Result<Json> updated = fail("not run");
    Result<Json> changed = fail("not run");
    // The update is stopped at early's 2.0 jar, before it gets to late. If it went on with the
    // list it had at the start, it would fetch the late jar again after the change.
    interleave(
        file_url(early_versions[1]), [&] { updated = update_mod("pack", early); },
        [&] { changed = test.change(late_jar, late); });
    ASSERT_TRUE(updated) << updated.error().text;
    ASSERT_TRUE(changed) << changed.error().text;
    EXPECT_TRUE(is_file(must(mods.child(early + "-2.0.jar"))));
    EXPECT_FALSE(is_file(must(mods.child(late_jar)))) << "the sync brought it back";
    EXPECT_EQ(has_item(saved().extra_mods, late), test.disabled);
    EXPECT_EQ(has_item(saved().disabled_mods, late), test.disabled);
    if (!test.disabled) {
      EXPECT_FALSE(read_managed_mods(mods).contains(late)) << "an older record came back";
    }
  }
}

// Both requests want the same mod, one at its newest version and one at a chosen version. When the
// first fails it must not take away the entry that the second now relies on.
TEST_F(ModRequestsAtOnceTest, AFailedInstallTakesBackOnlyItsOwnChange) {
  // The first install's sync is held on a mod before it; its own mod's newest file is broken.
  const auto before = "before-" + suffix;
  const auto mod = "mod-" + suffix;
  const auto held = project(before, {"1.0"});
  const auto versions = project(mod, {"1.0", "2.0"});
  // Version 2.0 is the newer by date, so an install without a chosen version picks it and fails,
  // while 1.0 stays good.
  services->fault(file_url(versions[1]), {{"corrupt", true}});
  {
    auto settings = lock_settings();
    find_profile(*settings, "pack")->extra_mods = {"zoomify", before};
  }
  const auto chosen = text_at(versions[0], "id");
  Result<void> installed;
  Result<Json> pinned = fail("not run");
  interleave(
      file_url(held[0]), [&] { installed = install_project("pack", mod, "mod"); },
      [&] { pinned = install_project_version("pack", mod, chosen); },
      [&] { return saved().pinned_mods.contains(mod); });
  EXPECT_EQ(error_of(installed), "could not install: " + mod);
  ASSERT_TRUE(pinned) << pinned.error().text;
  // The slug appears once although two requests asked for it, and it outlives the failure of the
  // first.
  EXPECT_EQ(saved().extra_mods, (std::vector<std::string>{"zoomify", before, mod}));
  EXPECT_EQ(saved().pinned_mods.at(mod), chosen);
  EXPECT_TRUE(is_file(must(mods.child(mod + "-1.0.jar"))));
}

// Each install reads the record, adds its own entry and writes the record back. If both worked
// from the same empty record, the later write would lose the entry of the earlier one.
TEST_F(ModRequestsAtOnceTest, TwoPacksInstalledAtOnceAreBothKeptInTheRecord) {
  const auto folder = instance_dir("pack") / "resourcepacks";
  must(create_directories(folder));
  // A pipe in place of the record: whoever reads it waits until the test writes, so both installs get that far.
  const auto record = folder / ".mirn-projects.json";
  if (!make_named_pipe(record)) GTEST_SKIP() << "named pipes are needed";
  const std::string slugs[] = {"first-" + suffix, "second-" + suffix};
  for (const auto& slug : slugs) {
    call("addProject",
         Json::array({{{"slug", slug}, {"type", "resourcepack"}, {"loaders", Json::array({"minecraft"})}}}));
    call("addVersion", {slug, {{"number", "1.0"}, {"fileName", slug + ".zip"}}});
  }

  // One slot for each thread, so the results need no lock.
  Result<void> installed[] = {fail("not run"), fail("not run")};
  {
    // The threads are joined when this list is destroyed at the end of the block, so the results
    // are complete when they are checked.
    std::vector<std::jthread> installs;
    for (std::size_t index = 0; index < 2; ++index) {
      installs.push_back(
          must(start_thread([&, index] { installed[index] = install_project("pack", slugs[index], "resourcepack"); })));
    }
    const auto downloaded = [&] {
      return std::ranges::all_of(slugs,
                                 [&](const std::string& slug) { return is_file(must(folder.child(slug + ".zip"))); });
    };
    // Once both archives are on disk, what is left for each install is its entry in the record,
    // which is where the pipe stops it.
    EXPECT_TRUE(poll_until(downloaded, 20s, 1ms));
    // The writer goes before the installs are waited for: a reader ends at its close.
    auto writer = must(platform::File::open(record, platform::OpenMode::kTruncate));
    // An empty object is a valid record without entries, so the install that reads it starts from
    // nothing.
    must(writer.write("{}"));
  }
  for (const auto& install : installed) EXPECT_TRUE(install) << error_of(install);
  EXPECT_EQ(read_project_files(folder), (ProjectFiles{{slugs[0], slugs[0] + ".zip"}, {slugs[1], slugs[1] + ".zip"}}));
}

// Compares lists, not sets: the mod was first in both, and after the failure it has to be first
// again instead of at the end.
TEST_F(ProfileModsTest, AModThatCannotBeInstalledGetsItsPlacesBack) {
  NEED_STAND_INS();
  const auto missing = "missing-" + to_hex(platform::random_bytes(4));
  {
    auto settings = lock_settings();
    auto* pack = find_profile(*settings, "pack");
    pack->extra_mods = {missing, "zoomify", "appleskin"};
    pack->disabled_mods = {missing, "appleskin"};
  }
  EXPECT_THAT(error_of(install_project("pack", missing, "mod")), testing::HasSubstr(missing));
  EXPECT_EQ(saved().extra_mods, (std::vector<std::string>{missing, "zoomify", "appleskin"}));
  EXPECT_EQ(saved().disabled_mods, (std::vector<std::string>{missing, "appleskin"}));
}

/// The first file of the export, a named pipe: the export stops there until the test opens it.
std::optional<Path> make_gate(const Path& mods) {
  // Without named pipes the result is empty, and the caller skips its test.
  const auto gate = must(mods.child("0-gate"));
  if (!make_named_pipe(gate)) return std::nullopt;
  return gate;
}

/// Lets the export past the gate, which then becomes a plain file for the rest of the export.
void open_gate(const Path& gate) {
  const auto plain = gate.with_suffix(".plain");
  must(write_file(plain, "gate"));
  auto writer = must(platform::File::open(gate, platform::OpenMode::kTruncate));
  // The rename comes while the writer is still open. The export sees the end of the pipe only when
  // the writer closes on return, and by then the path leads to a plain file that can be opened
  // again.
  must(platform::rename_replacing(plain, gate));
}

// The export has made its list of files when the update arrives. Were the update to replace the
// 1.0 jar at that point, the export would miss a file it had listed, so the update has to wait.
TEST_F(ModRequestsAtOnceTest, AnExportDuringAnUpdatePacksEveryMod) {
  const auto gate = make_gate(mods);
  if (!gate) GTEST_SKIP() << "named pipes are needed";
  const auto mod = "packed-" + suffix;
  const auto versions = project(mod, {"1.0", "2.0"});
  {
    auto settings = lock_settings();
    auto* pack = find_profile(*settings, "pack");
    pack->extra_mods = {mod};
    pack->pinned_mods = {{mod, text_at(versions[0], "id")}};
  }
  must(install_project("pack", mod, "mod"));
  // The export goes to a place under the user's folder, so the variable points to the temporary
  // folder for as long as the threads run.
  const auto home = platform::environment_variable("USERPROFILE");
  platform::set_environment_variable("USERPROFILE", folder.text());
  // The install above may have sent status events too; they must not be taken for the first one of
  // the export.
  recorder.take();

  Result<Json> exported = fail("not run");
  Result<Json> updated = fail("not run");
  {
    auto exporting = must(start_thread([&] { exported = export_profile("pack"); }));
    // The list of files is made once the first status goes out.
    ASSERT_TRUE(poll_until([&] { return !recorder.take_page_events("status").empty(); }, 20s, 5ms));
    std::atomic<bool> done = false;
    auto updating = must(start_thread([&] {
      updated = update_mod("pack", mod);
      done = true;
    }));
    EXPECT_TRUE(poll_until([&] { return done || heard_waiting(); }, 20s, 5ms));
    // Has to come before the block ends: both threads are joined there, and the export cannot
    // finish while the gate is shut.
    open_gate(*gate);
  }
  platform::set_environment_variable("USERPROFILE", home);
  ASSERT_TRUE(exported) << exported.error().text;
  ASSERT_TRUE(updated) << updated.error().text;
  const auto pack = must(ZipReader::open(Path(text_at(*exported, "path"))));
  std::vector<std::string> jars;
  for (std::size_t index = 0; index < pack.entry_count(); index++) {
    const auto name = must(pack.entry_name(index));
    // Matches the jar of either version, so a pack with 2.0, with both or with none would fail the
    // check below.
    if (name.starts_with("overrides/mods/" + mod)) jars.push_back(name);
  }
  EXPECT_THAT(jars, ElementsAre("overrides/mods/" + mod + "-1.0.jar"));
  // The update was only put off, and its new jar is in the folder after the export.
  EXPECT_TRUE(is_file(must(mods.child(mod + "-2.0.jar"))));
}

}  // namespace
}  // namespace mirn
