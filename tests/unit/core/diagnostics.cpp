/*
 * Checks how an error text becomes a diagnostic: the text is lower-cased, the first rule with a
 * matching pattern gives the code, and the code decides the messages and the suggested fix.
 * to_value then turns the result into the object sent with an error reply, whose details are
 * redacted and limited in length.
 */
#include "core/diagnostics.h"

#include "core/version.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(Diagnostics, TakesTheFirstRuleWithAPatternInTheText) {
  // The order of the rules matters, not the position in the text: "timed out; access is denied"
  // names the timeout first but yields "permissions". A new rule therefore has to be placed with
  // regard to the ones that it could hide. Text without a match, the empty one included, gives
  // "unknown".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Microsoft login: invalid_grant", "session"},
      {"Minecraft services: UNAUTHORIZED", "session"},
      {"java.lang.UnsupportedClassVersionError: class file version 65.0", "java"},
      {"could not start Java: No such file or directory (os error 2)", "java"},
      {"Error occurred during initialization of VM: Could not reserve enough space for object heap", "memory"},
      {"Incompatible mods found!", "mods"},
      {"Mixin apply failed sodium.mixins.json", "mod_crash"},
      {"libraries/a.jar: checksum mismatch", "corrupt"},
      {"java.util.zip.ZipException: invalid LOC header", "corrupt"},
      {"Resource reload failed", "resourcepack"},
      {"write failed: There is not enough space on the disk. (os error 112)", "disk"},
      {"rename failed: Access is denied. (os error 5)", "permissions"},
      {"GLFW error 65542: WGL: The driver does not appear to support OpenGL", "graphics"},
      {"https://example.com/x: HTTP 404", "http"},
      {"operation timed out", "network"},
      {"piston-meta.mojang.com: host not found", "network"},
      {"api.modrinth.com: connection failed", "network"},
      // An earlier rule wins over a later one, whatever the order in the text.
      {"timed out; access is denied", "permissions"},
      {"timed out while unauthorized", "session"},
      // Codes that merely begin with 5 are other faults.
      {"The network name cannot be found. (os error 53)", "unknown"},
      {"os error 50", "unknown"},
      {"Die Datei ist beschädigt", "unknown"},
      {"", "unknown"},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(build_diagnostic(text).code, code) << text;
}

TEST(Diagnostics, LowerCasesTheWholeTextFirst) {
  // The pattern is a German system message, so rules also have to cover localized texts.
  EXPECT_EQ(build_diagnostic("ZUGRIFF VERWEIGERT").code, "permissions");
  EXPECT_EQ(build_diagnostic("INVALİD SESSION").code, "unknown");  // U+0130 lower-cases to two characters
}

TEST(Diagnostics, IsTheObjectOfAnErrorReply) {
  // The token and the path are replaced in the details, yet the error name between them stays, so
  // the report remains useful.
  const auto with_fix = to_value(build_diagnostic("Bearer abc: OutOfMemoryError at C:\\Games\\x"));
  auto expected = json(R"({
    "code": "memory",
    "en": "Minecraft ran out of memory, or the requested heap does not fit. Check the memory setting and large resource packs.",
    "de": "Minecraft hat zu wenig Arbeitsspeicher oder der angeforderte Speicher passt nicht zum Rechner. Prüfe die RAM-Einstellung und große Resourcepacks.",
    "fix": "memory",
    "details": "[redacted] OutOfMemoryError at [redacted]",
    "launcher": "",
    "os": "windows",
    "arch": "x86_64"
  })");
  // Filled in here because the version changes with each release, while the other members are
  // fixed.
  expected["launcher"] = launcher_version();
  EXPECT_EQ(with_fix, expected);
  // Pins the order of the members as well as their names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : with_fix.items()) keys.push_back(key);
  EXPECT_THAT(keys, testing::ElementsAre("code", "en", "de", "fix", "details", "launcher", "os", "arch"));

  const auto unknown = to_value(build_diagnostic("something odd"));
  EXPECT_EQ(unknown["en"], "Minecraft could not finish this step. Copy the diagnostic report to help investigate.");
  EXPECT_EQ(unknown["de"],
            "Minecraft konnte diesen Schritt nicht abschließen. Kopiere den Diagnosebericht zur Untersuchung.");
  // With no fix to offer the member is null but still present. A known code such as "mod_crash"
  // can lack one too, so readers must not infer a fix from the code alone.
  EXPECT_TRUE(unknown["fix"].is_null());
  EXPECT_TRUE(to_value(build_diagnostic("mixin apply failed"))["fix"].is_null());
  // 40,000 characters go in and 32,000 remain, which bounds the size of a reply when a whole log
  // is passed.
  EXPECT_EQ(build_diagnostic(std::string(40'000, 'x')).details.size(), 32'000);
}

}  // namespace
}  // namespace mirn
