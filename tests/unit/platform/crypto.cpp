/*
 * Checks digests, random bytes, RSA signatures and sealed secrets, by fixed vectors where the
 * result is fixed and by round trips where it is not. Digests and signatures must match stored hex
 * exactly. Sealing gives different bytes at each call, so those tests open what they sealed, then
 * damage it or try another key folder and expect a failure. Where the system is Windows the key
 * belongs to the user, so the checks that depend on the folder's key are left out there.
 */
#include "platform/crypto.h"

#include "base/encoding.h"
#include "platform/machine.h"
#include "support/support.h"

namespace mirn {
namespace {

using platform::DigestKind;

TEST(Digests, MatchTheKnownVectors) {
  struct Case {
    DigestKind kind;
    std::string_view input;
    std::string_view digest;
  };
  const std::vector<Case> cases{
      {DigestKind::kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {DigestKind::kSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {DigestKind::kSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {DigestKind::kSha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
       "454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const auto& [kind, input, digest] : cases) {
    EXPECT_EQ(digest_of(kind, input), digest);
    // The same bytes in pieces.
    platform::Hasher hasher(kind);
    // One byte per call, so the hasher has to carry its state across block borders. For the empty
    // input the loop never runs, and finish on an untouched hasher must still give the digest of
    // nothing.
    for (const char c : input) hasher.update({&c, 1});
    EXPECT_EQ(hasher.finish(), digest);
  }
}

TEST(RandomBytes, AreFreshEachTime) {
  EXPECT_EQ(platform::random_bytes(0), "");
  EXPECT_EQ(platform::random_bytes(33).size(), 33U);
  // Two draws of 16 bytes are equal by chance only once in 2^128, so a failure here means repeated
  // output.
  EXPECT_NE(platform::random_bytes(16), platform::random_bytes(16));
}

// A 1024-bit key made for this test; its PKCS#1 form is the octet string inside the PKCS#8 one, from byte 26.
constexpr std::string_view kPkcs8Key =
    "MIICdfRBCAAZIhvbquaP7t8YCFKSQCMVBsQqnxXuBgHJNhATFOjPlQsgQ21J17kPiM/nmNtSUztjJBxSitcc7BZhQDhzpYYdEZGe9FEoTnZ7uLvp"
    "MeWuebP4Zw/h1EQj45OuGjtgqZ7dYu0LIdRx51IcDgrD9Cd0fuxtjG7MCH/j7dkH8bhLGqjRu6vcNviEvotQsplx4QxuIf1/5+asKavyAfbHAgMB"
    "AAECgYB/gil5txr+SJ3jp5HrNTCvTjmfrKpnretxEWNHAood8XYNwm+uGSzeZwamhyASbyAS43bKFbRwWHQSo3bu/gyMcykwN+Hl7tS8h95/xw2u"
    "RRodHqjBS+4e1Za7iC4YcSJySOzJAvPB3nO8vndcgpHh1G5wCcEt7wkOn3atbccoeQJBAOAnE9HpTnOtgahmipz9Bj2fJIDnKu1OWmT64fMMkziF"
    "FuCsZXjcVxACBzQENgdMesfpBfXlCEAhUlc+ZvckMwUCQQDAvum8Wwyibqz7gN/JvJEXh1I0uMnGWk4FLJSStSW9Fh3BhYN5UPeG7xptZVNecyGI"
    "IPsULypoUe/686FRBMRbAkAsXE912YBnME1asIB6NTEI/PfScu1x7XHCTkxtN23jX6N5b2TdmG26g0w9pR+0LhSWf61oTp1lY7LSBU2HV6ipAkAM"
    "1+vdSDfkTvmp3KGM4MrORY8dwj53wCa4w4q25+k221VqQspK+DE2RZJ+PaU7gvJ2DrSMWMQ7pVIXZ8qVCntHAkEAvCUFnzbXjXzx52loAnZQ9jyz"
    "7a9GdpYM5MYF+GPwsyAR8wejkjy8qSLMlkU0DKxH4/tIWwz6DLho30951RFTKw==";
// The same key and message give the same signature each time, which is what lets it be compared
// with a constant. A 1024-bit key signs with 128 bytes, so this is 256 hex digits.
constexpr std::string_view kSignature =
    "26aeea6dcb1b12ba89b4e75f6fdb30adb22e5fe7ebbd5154926c4e753bde481504d4073e9279941768f33ec86ca73d450ab054a318e726a0"
    "db817e64648a3b1af33a103f0370c2967dc8faadaa3ff1657cd75224f645fb294eb845155436fdcec4ca4f574c5c7c2f7c342cb496caffd9"
    "d6c85657ae52816ae87a1e6930cf7b58";

TEST(SignRsa, SignsWithEitherKeyFormAndRefusesGarbage) {
  const auto pkcs8 = decode_base64(kPkcs8Key).value();
  for (const auto& key : {pkcs8, pkcs8.substr(26)}) {
    EXPECT_EQ(to_hex(must(platform::sign_rsa_sha256(key, "mirn signs this"))), kSignature);
  }
  EXPECT_FALSE(platform::sign_rsa_sha256("not a key", "x"));
  // Cut to 100 bytes, the key still begins like a real one, so the parser has to notice that the
  // lengths inside reach past the end.
  EXPECT_FALSE(platform::sign_rsa_sha256(pkcs8.substr(0, 100), "x"));
}

class SecretsTest : public TempFolderTest {};

TEST_F(SecretsTest, RoundTripAndRefuseWhatWasTamperedWith) {
  const auto keys = folder / "keys";
  // The length is given because the constructor would otherwise stop at the zero byte: 7 letters,
  // the zero, 6 more characters and 0xff make 15.
  const std::string binary("refresh\0token \xff", 15);
  for (const auto& plain : {std::string(), std::string("a refresh token"), binary}) {
    const auto sealed = must(platform::protect_secret(plain, keys));
    // Searching for an empty string succeeds at position 0, so for the empty plain text a short
    // byte sequence is looked for instead.
    EXPECT_EQ(sealed.find(plain.empty() ? "\x01\x02\x03" : plain), std::string::npos);
    EXPECT_EQ(must(platform::unprotect_secret(sealed, keys)), plain);
  }
  const auto sealed = must(platform::protect_secret("secret", keys));
  // Equal plain texts must not give equal sealed bytes, or a stored file would show that a secret
  // had not changed.
  EXPECT_NE(sealed, must(platform::protect_secret("secret", keys)));
  EXPECT_FALSE(platform::unprotect_secret(sealed.substr(0, sealed.size() - 1), keys));
  EXPECT_FALSE(platform::unprotect_secret("", keys));
  // Wine's DPAPI leaves some fields of its header unchecked that do not change the plain text.
  if (platform::game_target().os_name == "windows") return;
  for (std::size_t at = 0; at < sealed.size(); ++at) {
    auto tampered = sealed;
    // Flips a single bit, one position per round, so a byte that the integrity check does not
    // cover would show up by its index.
    tampered[at] = static_cast<char>(tampered[at] ^ 0x20);
    EXPECT_FALSE(platform::unprotect_secret(tampered, keys)) << "byte " << at;
  }
}

TEST_F(SecretsTest, AnotherKeyCannotOpenIt) {
  if (platform::game_target().os_name == "windows") GTEST_SKIP() << "the key belongs to the user, not to a folder";
  const auto sealed = must(platform::protect_secret("secret", folder / "one"));
  const auto opened = platform::unprotect_secret(sealed, folder / "two");
  EXPECT_FALSE(opened);
  // The key of a folder stays the same.
  EXPECT_EQ(must(platform::unprotect_secret(sealed, folder / "one")), "secret");
}

}  // namespace
}  // namespace mirn
