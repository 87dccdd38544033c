/*
 * Tests the parts of the launcher's self-update that work on plain values: finding a setup program
 * appended to the launcher's file, deciding whether a recent check makes a new one needless, and
 * reading release records, digests, updater arguments and updater messages. The setup tests build
 * whole launcher files in a temporary folder, with a trailer made by the helpers below, and read
 * them back. The others are mostly tables of inputs with the expected answer, where the rows sit
 * on both sides of a limit.
 */
#include "base/encoding.h"
#include "core/files.h"
#include "core/version.h"
#include "support/support.h"
#include "updater/embedded_setup.h"
#include "updater/update_check.h"
#include "updater/update_download.h"
#include "updater/updater_worker.h"

namespace mirn {
namespace {

// Least significant byte first, in eight bytes whatever the value: 13 becomes 0D followed by seven
// zero bytes.
std::string little_endian(std::uint64_t value) {
  std::string bytes(8, '\0');
  for (std::size_t i = 0; i < 8; i++) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Turns each pair of hex digits into one byte, so the 64 digits of a SHA-256 become the 32 bytes
// that the trailer holds.
std::string raw_sha256(std::string_view bytes) {
  const auto hex = digest_of(platform::DigestKind::kSha256, bytes);
  std::string raw;
  for (std::size_t i = 0; i < hex.size(); i += 2) raw += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return raw;
}

class EmbeddedSetup : public TempFolderTest {
 protected:
  Result<std::optional<std::string>> read(std::string_view content) {
    const auto file = folder / "launcher.exe";
    must(write_file(file, content));
    return read_embedded_setup(must(platform::File::open(file, platform::OpenMode::kRead)));
  }

  // The trailer is 56 bytes: 8 for the size, 32 for the digest and 16 for the magic. The size is
  // passed apart from the payload so that a test can claim a wrong one while the digest still
  // matches.
  static std::string with_setup(std::string_view launcher, std::string_view payload, std::uint64_t size) {
    return fmt::format("{}{}{}{}QuarlixSetupV1!!", launcher, payload, little_endian(size), raw_sha256(payload));
  }
};

TEST_F(EmbeddedSetup, ReadsThePayloadBeforeATrailerWhoseDigestMatches) {
  EXPECT_EQ(must(read(with_setup("MZ launcher", "setup program", 13))), std::optional<std::string>("setup program"));
}

TEST_F(EmbeddedSetup, FilesWithoutTheMagicCarryNone) {
  // 55 bytes are one too few for a trailer and 56 are exactly one, so both sides of the shortest
  // readable length are tried without the magic.
  for (const auto& content :
       {std::string(55, 'x'), std::string(56, 'x'), std::string("MZ plain launcher") + std::string(60, '\0')}) {
    EXPECT_EQ(must(read(content)), std::nullopt) << content.size();
  }
}

TEST_F(EmbeddedSetup, RefusesImpossibleSizesAndADamagedPayload) {
  const auto damaged = [] {
    auto bytes = with_setup("MZ", "setup program", 13);
    // Bytes 0 and 1 are "MZ", so this flips a bit in the second byte of the payload, turning
    // "setup" into "sdtup", while the trailer keeps the old digest.
    bytes[3] ^= 1;
    return bytes;
  }();
  const struct {
    std::string content;
    std::string error;
  } cases[] = {
      {with_setup("MZ", "setup", 0), "invalid embedded setup size"},
      {with_setup("MZ", "setup", kMaxSetupSize + 1), "invalid embedded setup size"},
      // Nothing of the launcher itself would precede the payload.
      {with_setup("", "setup", 5), "invalid embedded setup size"},
      {damaged, "embedded setup checksum failed"},
  };
  // In the first two cases the digest fits the payload, so the error can come from the size alone.
  // The third file is 61 bytes long: 5 of payload and 56 of trailer leave 0 for the launcher.
  for (const auto& [content, error] : cases) EXPECT_EQ(error_of(read(content)), error);
}

TEST(UpdateThrottle, OnlyARecentResultForTheSameVersionChannelAndBackend) {
  const auto record = [](std::string_view version, std::string_view channel, std::string_view backend, Json checked) {
    return Json{{"version", version}, {"channel", channel}, {"backend", backend}, {"checked", std::move(checked)}};
  };
  const std::string own(launcher_version());
  constexpr std::int64_t kNow = 1'800'000'000'000;
  const struct {
    Json record;
    bool throttled;
  } cases[] = {
      {record(own, "release", "https://b", kNow - 899'999), true},
      {record(own, "release", "https://b", kNow - 900'000), false},
      {record(own, "release", "https://b", kNow + 1), false},  // A time stamp from the future.
      {record(own, "beta", "https://b", kNow), false},
      {record("0.0.1", "release", "https://b", kNow), false},
      {record(own, "release", "https://other", kNow), false},
      {record(own, "release", "https://b", "soon"), false},
      {Json::array(), false},
  };
  // A result counts as recent below an age of 900,000: 899,999 still holds back a check, 900,000
  // does not. A record that cannot be used, such as a text for the time or an array for the whole,
  // must allow the check rather than block it.
  for (const auto& [value, throttled] : cases) {
    EXPECT_EQ(check_is_throttled(value, "release", "https://b", kNow), throttled) << to_json_text(value);
  }
}

TEST(LauncherReleaseRecord, MissingKeysTakeDefaultsAndAWrongTypeSpoilsTheWhole) {
  const auto release = must(read_launcher_release(json(R"({"version":"1.2","size":5,"extra":[1]})")));
  EXPECT_EQ(release.version, "1.2");
  EXPECT_EQ(release.size, 5U);
  EXPECT_EQ(release.url, "");
  // Absent keys are fine, but a null is not the same as an absent key, and a size must be a number
  // that is not negative.
  for (const auto* text : {R"({"version":3})", R"({"size":-1})", R"({"size":"5"})", R"({"channel":null})", "[]"}) {
    EXPECT_FALSE(read_launcher_release(json(text))) << text;
  }
}

TEST(UpdateDigest, IgnoresTheCaseOfHexLettersOnly) {
  EXPECT_TRUE(same_digest("ABCDEF01", "abcdef01"));
  // The first text is the start of the second: a comparison that stopped at the shorter length
  // would take them for equal.
  EXPECT_FALSE(same_digest("abcdef0", "abcdef01"));
}

TEST(UpdaterArguments, TheProcessIdIsAnUnsigned32BitNumber) {
  // 0 stands for no usable id, whether the argument is missing, empty, negative or followed by
  // letters. 4294967296 is 2 to the power of 32, one more than 32 bits hold, and must not wrap
  // round.
  const struct {
    std::vector<std::string> arguments;
    std::uint32_t id;
  } cases[] = {
      {{"mirn", "--updater"}, 0},         {{"mirn", "--updater", "4242"}, 4242},
      {{"mirn", "--updater", "+17"}, 17}, {{"mirn", "--updater", "123abc"}, 0},
      {{"mirn", "--updater", ""}, 0},     {{"mirn", "--updater", "4294967296"}, 0},
      {{"mirn", "--updater", "-5"}, 0},
  };
  for (const auto& [arguments, id] : cases) EXPECT_EQ(updater_process_id(arguments), id) << arguments.back();
}

TEST(UpdaterTexts, GermanReplacesEveryKnownFragment) {
  // The version inside a message has to survive the translation, even where the German sentence
  // puts it in another place. A text without a known fragment comes back unchanged, as does every
  // text here when German is off.
  EXPECT_EQ(updater_texts("Checking the download of version 1.2 (SHA-256)...", true),
            "Download von Version 1.2 wird geprüft (SHA-256)...");
  EXPECT_EQ(updater_texts("Keeping version 0.3.123 so you can go back to it...", true),
            "Version 0.3.123 wird gesichert (zum Zurückwechseln)...");
  EXPECT_EQ(updater_texts("no downloaded update was found", true), "Kein heruntergeladenes Update gefunden");
  EXPECT_EQ(updater_texts("Version 2 installed", false), "Version 2 installed");
  EXPECT_EQ(updater_texts("could not move the old version aside: denied", true),
            "could not move the old version aside: denied");
}

}  // namespace
}  // namespace mirn
