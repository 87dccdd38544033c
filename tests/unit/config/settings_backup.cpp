/*
 * Checks how settings move between installations as a backup file. The export writes the current
 * settings without the sensitive top-level keys, read_settings_backup and restore_settings_backup
 * together refuse unusable files, and a successful restore merges the backup with values kept from
 * this PC and saves the result. The fixture stores the same settings before each test. Folders
 * follow the environment variables, so a test picks the target or plays a second PC by setting
 * USERPROFILE or APPDATA.
 */
#include "config/settings_backup.h"

#include "config/builtin.h"
#include "config/config_json.h"
#include "config/extra.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "platform/clock.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::HasSubstr;

class SettingsBackup : public TempFolderTest {
 protected:
  SettingsBackup() {
    // Without USERPROFILE the export falls back to the data folder. The test that wants Downloads
    // sets the variable itself.
    platform::set_environment_variable("USERPROFILE", std::nullopt);
    must(replace_config(exporting_settings()));
  }

  static Config exporting_settings() {
    auto config = default_config();
    auto profile = default_profile();
    // This token sits below the level that is stripped, so it must still be in the backup.
    profile.extra["token"] = "stays inside a profile";
    Profile other;
    other.id = "other";
    other.mc_version = "1.20.1";
    config.profiles = {profile, other};
    config.selected_profile = "other";
    config.java_path = "C:\\old pc\\java.exe";
    config.backend_url = "https://old.example.test";
    config.legacy_electron_theme = true;
    config.extra = json(R"({"uiZoom": 1.25, "accessToken": "a", "SESSIONid": "b", "msAuth": "c", "näme": "ü"})");
    return config;
  }

  // The day in the name is the UTC day, not the local one.
  static Path today_file(const Path& folder) {
    return folder / must(FileName::check(
                        fmt::format("Mirn Client settings {}.json", format_utc_time(unix_time_ms(), "%Y-%m-%d"))));
  }

  // Doubled braces are literal braces to fmt. The result has no `launcher` key, which an import
  // does not need.
  static Json backup_with(std::string_view config_text) {
    return json(fmt::format(R"({{"kind": "mirn-settings-backup", "config": {}}})", config_text));
  }

  // TRY returns the reader's error at once, so the restore runs only on a backup that was read.
  // The callback handed to the restore reports success here.
  static Result<std::size_t> import_file(const Path& file) {
    auto settings = TRY(read_settings_backup(file));
    return restore_settings_backup(std::move(settings), [] { return Result<void>(); });
  }
};

TEST_F(SettingsBackup, SensitiveKeys) {
  // The match ignores case and looks anywhere in the key, so `author` counts as sensitive because
  // it contains `auth`, while the shortened `aut` and `sess` do not.
  for (const auto* key : {"token", "accessToken", "TOKEN", "login", "msaLoginHint", "clientSecret", "password",
                          "cookies", "sessionId", "SESSION", "auth", "oAuthCode", "author"}) {
    EXPECT_TRUE(is_sensitive_key(key)) << key;
  }
  for (const auto* key : {"", "tok", "javaPath", "sess", "aut", "uiZoom"}) EXPECT_FALSE(is_sensitive_key(key)) << key;

  auto settings = json(R"({"a": 1, "passWord": 2, "b": {"token": 3}, "c": 4})");
  strip_sensitive_keys(settings);
  // Only the top level is stripped; the `token` inside `b` stays.
  EXPECT_EQ(settings.dump(), R"({"a":1,"b":{"token":3},"c":4})");
}

TEST_F(SettingsBackup, MovesToAnotherDataFolderWithoutTheSensitiveKeys) {
  const auto file = must(export_settings_backup());
  EXPECT_EQ(file, today_file(data_dir())) << "without USERPROFILE";
  const auto text = must(read_file(file));
  EXPECT_TRUE(text.starts_with("{\n  \"kind\": \"mirn-settings-backup\",\n  \"launcher\": \""));
  const auto backup = json(text);
  EXPECT_EQ(backup["config"]["profiles"][0]["token"], "stays inside a profile");
  for (const auto* key : {"accessToken", "SESSIONid", "msAuth"}) EXPECT_FALSE(backup["config"].contains(key)) << key;
  EXPECT_FALSE(path_exists(file.with_suffix(".tmp")));

  // Another installation, with its own paths and secrets.
  const auto other = must(folder.child("other pc"));
  // From here on config_path lies in the other folder, while `file` still names the backup in the
  // first one.
  platform::set_environment_variable("APPDATA", other.text());
  auto here = default_config();
  here.java_path = "D:\\new pc\\java.exe";
  here.extra = json(R"({"accessToken": "mine", "refreshToken": "mine too"})");
  must(replace_config(here));

  // The number returned is that of the profiles after the import: the default one and `other`.
  EXPECT_EQ(must(import_file(file)), 2);
  const auto imported = must(parse_config_json(must(read_file(config_path()))));
  EXPECT_EQ(config_path().parent(), other / ".quarlix-launcher");
  EXPECT_EQ(imported.java_path, "D:\\new pc\\java.exe");
  EXPECT_EQ(imported.backend_url, "") << "this PC's value, though it is empty";
  EXPECT_FALSE(imported.legacy_electron_theme);
  EXPECT_EQ(imported.selected_profile, "other");
  EXPECT_EQ(extra_setting(imported, "uiZoom"), 1.25);
  EXPECT_EQ(extra_setting(imported, "näme"), "ü");
  // The backup carries no accessToken, so the value of this PC stays. SESSIONid was set only on
  // the exporting side and reads as null, as a missing key does.
  EXPECT_EQ(extra_setting(imported, "accessToken"), "mine");
  EXPECT_EQ(extra_setting(imported, "refreshToken"), "mine too");
  EXPECT_TRUE(extra_setting(imported, "SESSIONid").is_null());
}

TEST_F(SettingsBackup, GoesToDownloadsAndReplacesThatDaysBackupWhole) {
  const auto downloads = folder / "Downloads";
  must(create_directories(downloads));
  platform::set_environment_variable("USERPROFILE", folder.text());
  const auto file = today_file(downloads);
  must(write_file(file, std::string(1'000'000, ' ')));
  EXPECT_EQ(must(export_settings_backup()), file);
  // The second export on the same day meets its own earlier file and must replace it under the
  // same name. The single entry counted below also rules out a leftover temporary file.
  EXPECT_EQ(must(export_settings_backup()), file);
  EXPECT_EQ(json(must(read_file(file)))["kind"], "mirn-settings-backup");
  EXPECT_EQ(entries_of(downloads).size(), 1);
}

TEST_F(SettingsBackup, HostileBackupsAreRefusedWhole) {
  const auto file = folder / "backup.json";
  // The texts fail at different stages: size, kind, presence of a settings object, then its
  // contents. The last row is one byte over 8 MiB and consists of spaces; it gets the size error
  // and not the one for a wrong kind, so the size is checked first. A version of `..` or one with
  // a slash or backslash makes the whole backup unreadable.
  const struct {
    std::string text;
    std::string_view error;
  } cases[] = {
      {"[]", "this is not a Mirn settings backup"},
      {"{\"kind\": \"mirn-settings-backup\"", "this is not a Mirn settings backup"},
      {R"({"kind": "Mirn-settings-backup", "config": {}})", "this is not a Mirn settings backup"},
      {R"({"kind": ["mirn-settings-backup"], "config": {}})", "this is not a Mirn settings backup"},
      {R"({"kind": "mirn-settings-backup"})", "the backup has no settings"},
      {R"({"kind": "mirn-settings-backup", "config": []})", "the backup has no settings"},
      {backup_with(R"({"memoryMb": "lots"})").dump(), "the backup could not be read: "},
      {backup_with(R"({"profiles": [{"id": "x", "mcVersion": ".."}]})").dump(), "the backup could not be read: "},
      {backup_with(R"({"profiles": [{"id": "x", "mcVersion": "../../x"}]})").dump(), "the backup could not be read: "},
      {backup_with(R"({"servers": [{"id": "s", "mcVersion": "a\\b"}]})").dump(), "the backup could not be read: "},
      {std::string(8 * 1024 * 1024 + 1, ' '), "this file is too big for a settings backup"},
  };
  const auto before = must(read_file(config_path()));
  for (const auto& [text, error] : cases) {
    must(write_file(file, text));
    // The cut keeps the 8 MiB text out of a failure message.
    EXPECT_THAT(error_of(import_file(file)), testing::StartsWith(error)) << text.substr(0, 80);
    EXPECT_EQ(must(read_file(config_path())), before);
  }
  EXPECT_EQ(error_of(import_file(folder / "missing.json")), "file not found");
}

TEST_F(SettingsBackup, ImportedSettingsGetTheLoadsRepairs) {
  const auto file = folder / "backup.json";
  // Exactly the largest size that is read.
  auto text = backup_with(R"({"profiles": null, "brand": "Tesmoor", "memoryMb": 12})").dump();
  // Trailing spaces are valid after a JSON value, so the padding changes the size and nothing
  // else.
  text.resize(8 * 1024 * 1024, ' ');
  must(write_file(file, text));

  // The null list is repaired before the count is taken, hence 1 for the built-in profile and not
  // 0.
  EXPECT_EQ(must(import_file(file)), 1);
  const auto imported = settings_snapshot();
  ASSERT_EQ(imported.profiles.size(), 1);
  EXPECT_EQ(imported.profiles[0].id, kBuiltinProfileId);
  EXPECT_EQ(imported.selected_profile, kBuiltinProfileId);
  EXPECT_EQ(imported.brand, "quarlix");
  EXPECT_EQ(imported.memory_mb, 4096);
}

}  // namespace
}  // namespace mirn
