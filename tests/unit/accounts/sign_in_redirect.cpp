/*
 * Checks decoding of percent escapes, reading the code out of the redirect address, and the random
 * state that ties the two ends of a sign-in together.
 */
#include "accounts/microsoft_sign_in.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(SignInRedirect, PercentDecodingKeepsWhatIsNoEscape) {
  // Broken escapes stay as they are: in "%41%" the first three characters become A and the lone
  // percent sign remains. %ff is no valid UTF-8, so it turns into the replacement character
  // U+FFFD.
  const std::pair<const char*, const char*> cases[] = {
      {"a+b", "a b"},     {"%2B%2b", "++"},        {"100%", "100%"}, {"%zz%4", "%zz%4"},
      {"%E2%82%AC", "€"}, {"%ff", "\xEF\xBF\xBD"}, {"", ""},         {"%41%", "A%"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(percent_decode(text), decoded) << text;
}

TEST(SignInRedirect, TheCodeNeedsTheStateThatWasSent) {
  const std::string state = "Zm9vYmFyYmF6cXV4cXV1eHF1dXgtX19f";
  // The first code wins over a repeated one, and whatever follows # is ignored, even a matching
  // state. Empty and valueless codes count as missing.
  const std::pair<std::string, std::string> cases[] = {
      {"https://h/p?code=M.1&state=" + state, "M.1"},
      {"https://h/p?state=" + state + "&code=a%2Bb+c#code=other", "a+b c"},
      {"https://h/p?code=first&code=second&state=" + state, "first"},
      {"https://h/p?code=M.1&state=other", "error: Microsoft sign-in state did not match"},
      {"https://h/p?code=M.1", "error: Microsoft sign-in state did not match"},
      {"https://h/p?code=M.1#state=" + state, "error: Microsoft sign-in state did not match"},
      {"https://h/p?error=access_denied&error_description=The+user+said+no%21&state=" + state,
       "error: Microsoft sign-in failed: The user said no!"},
      {"https://h/p?error=access_denied&state=" + state, "error: Microsoft sign-in failed: access_denied"},
      {"https://h/p?code=&state=" + state, "error: Microsoft sign-in failed: no authorization code was returned"},
      {"https://h/p?code&state=" + state, "error: Microsoft sign-in failed: no authorization code was returned"},
  };
  for (const auto& [address, expected] : cases) {
    const auto code = code_of_redirect(address, state);
    // Errors get a prefix, so one column of the table can hold codes and messages alike.
    EXPECT_EQ(code ? *code : "error: " + code.error().text, expected) << address;
  }
}

TEST(SignInRedirect, EachSignInHasAStateOfItsOwn) {
  const auto state = new_sign_in_state();
  // These are the characters of URL-safe Base64, which need no escaping in an address.
  EXPECT_THAT(state, FullyMatches("[A-Za-z0-9_-]{32}"));
  EXPECT_NE(state, new_sign_in_state());
}

}  // namespace
}  // namespace mirn
