/*
 * Checks how accounts are saved: as an encrypted file with an ordered list and a mark for the
 * active one. The store keeps what it read in memory, so the fixture's writing helpers drop that
 * cache and the next read comes from disk. A test puts a state in place, makes one change through
 * the public functions, and then compares the list, the mark or the file itself. Damaged files and
 * the older form are written around the store, as it would not produce them.
 */
#include "accounts/account_store.h"

#include "support/support.h"

namespace mirn {
namespace {

// Each field is derived from the uuid, so a mixed-up account shows: "bb22" has the token
// "mc-token-bb22". The uuid is copied, not moved, because later fields still use it.
Account account(std::string uuid, std::string name) {
  return {uuid, std::move(name), "x" + uuid, "mc-token-" + uuid, 1'900'000'000, "refresh-token-" + uuid};
}

// In stored order, which the tests on order rely on.
std::vector<std::string> uuids() {
  std::vector<std::string> found;
  for (const auto& stored : must(load_accounts()).accounts) found.push_back(stored.uuid);
  return found;
}

class AccountStore : public TempFolderTest {
 public:
  // The cache outlives a test and its folder, so it is dropped before and after; otherwise one
  // test would see the accounts of another.
  AccountStore() { forget_cached_accounts(); }
  ~AccountStore() override { forget_cached_accounts(); }

  void store(std::initializer_list<Account> accounts, std::string active) {
    must(save_accounts({std::move(active), accounts}));
    forget_cached_accounts();
  }

  // Puts any JSON in place of the file, encrypted as the store expects, without the checks of
  // save_accounts.
  void write_plain(std::string_view json) {
    must(write_file(accounts_file_path(), must(dpapi_protect(json, true))));
    forget_cached_accounts();
  }

  std::string plain_file() { return must(dpapi_protect(must(read_file(accounts_file_path())), false)); }
};

TEST_F(AccountStore, KeepsTheListProtectedAndReadsItBack) {
  EXPECT_EQ(active_account(), std::nullopt);  // No file is the empty store.
  must(set_active_account(account("aa-11", "Ada")));
  must(set_active_account(account("bb22", "Bo")));

  const auto bytes = must(read_file(accounts_file_path()));
  EXPECT_FALSE(contains(bytes, "mc-token")) << "the file must not hold a readable token";
  EXPECT_FALSE(contains(bytes, "Ada"));
  // The whole text is compared, so the names and order of the keys count too. The mark is on the
  // account set last, while the list keeps the order of adding.
  EXPECT_EQ(
      plain_file(),
      R"({"active":"bb22","accounts":[{"uuid":"aa-11","name":"Ada","xuid":"xaa-11","accessToken":"mc-token-aa-11",)"
      R"("expiresAt":1900000000,"refreshToken":"refresh-token-aa-11"},{"uuid":"bb22","name":"Bo","xuid":"xbb22",)"
      R"("accessToken":"mc-token-bb22","expiresAt":1900000000,"refreshToken":"refresh-token-bb22"}]})");

  // From here the answers come from the file, not from what the calls above left in memory.
  forget_cached_accounts();
  EXPECT_EQ(active_account()->name, "Bo");
  EXPECT_EQ(find_account("AA11")->access_token, "mc-token-aa-11");
  EXPECT_EQ(accounts_view(), json(R"({"account":{"name":"Bo","uuid":"bb22"},
      "accounts":{"active":"bb22","accounts":[{"uuid":"aa-11","name":"Ada"},{"uuid":"bb22","name":"Bo"}]}})"));
}

TEST_F(AccountStore, ReadsTheOlderSingleAccountFormAndWritesTheListNext) {
  // One account at the top level without a list; the unknown key "other" does no harm.
  write_plain(R"({"uuid":"cc33","name":"Cy","accessToken":"t","expiresAt":5,"other":1})");
  EXPECT_EQ(active_account()->name, "Cy");
  // Removing an unknown account changes nothing but still writes, and that write turns the file
  // into the list form.
  must(remove_account("nobody"));
  EXPECT_TRUE(plain_file().starts_with(R"({"active":"cc33","accounts":[{"uuid":"cc33")")) << plain_file();

  // Without a uuid the old form counts as no account at all.
  write_plain(R"({"name":"nobody"})");
  EXPECT_EQ(active_account(), std::nullopt);
  EXPECT_TRUE(uuids().empty());
}

// Lookups cannot report an error and answer with nothing, while each change returns the reason. If
// a change took the unreadable file for an empty store, it would write over the accounts in it.
TEST_F(AccountStore, AnUnreadableFileRefusesEveryChangeAndStays) {
  struct Case {
    const char* name;
    std::function<void(AccountStore&)> arrange;
    testing::Matcher<std::string> error;
  };
  using testing::HasSubstr;
  const Case cases[] = {
      {"zero bytes", [](AccountStore&) { must(write_file(accounts_file_path(), "")); }, testing::Eq("empty")},
      {"a fraction", [](AccountStore& t) { t.write_plain(R"({"accounts":[{"uuid":"a","expiresAt":1.5}]})"); },
       HasSubstr("invalid type: fraction, expected an integer")},
      {"beyond 64 bits",
       [](AccountStore& t) { t.write_plain(R"({"accounts":[{"uuid":"a","expiresAt":9223372036854775808}]})"); },
       HasSubstr("invalid value: 9223372036854775808, expected an integer from -9223372036854775808 to "
                 "9223372036854775807")},
      {"a key twice", [](AccountStore& t) { t.write_plain(R"({"active":"a","active":"b","accounts":[]})"); },
       HasSubstr("duplicate field `active`")},
      {"not JSON", [](AccountStore& t) { t.write_plain("{nope"); }, HasSubstr("invalid JSON at line 1 column 3")},
      {"another key", [](AccountStore&) { must(write_file(accounts_file_path(), std::string(64, 'x'))); },
       testing::AnyOf(HasSubstr("the protected secret is damaged"), IsOsErrorText())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    // Some cases write the file directly and leave the cache as it was, so it is dropped here for
    // all.
    forget_cached_accounts();
    const auto before = must(read_file(accounts_file_path()));
    EXPECT_EQ(active_account(), std::nullopt);
    EXPECT_EQ(find_account(""), std::nullopt);
    EXPECT_THAT(error_of(set_active_account(account("dd", "Di"))), c.error);
    EXPECT_THAT(error_of(remove_account("dd")), c.error);
    EXPECT_THAT(error_of(select_account("dd")), c.error);
    EXPECT_EQ(must(read_file(accounts_file_path())), before);
  }
}

// When the active account goes, the mark passes to the first one left: without b-2, a-1 has it.
// Removing another account leaves the mark alone.
TEST_F(AccountStore, ChangesKeepOrderAndPassTheActiveMarkOn) {
  struct Case {
    const char* name;
    std::string active;
    std::function<Result<void>()> change;
    std::vector<std::string> uuids;
    std::string then_active;
  };
  const Case cases[] = {
      {"sign out with none active changes nothing",
       "",
       [] { return set_active_account(std::nullopt); },
       {"a-1", "b-2", "c-3"},
       ""},
      {"sign out forgets the active one",
       "b-2",
       [] { return set_active_account(std::nullopt); },
       {"a-1", "c-3"},
       "a-1"},
      {"removing the active one of three", "b-2", [] { return remove_account("B2"); }, {"a-1", "c-3"}, "a-1"},
      {"removing another keeps the mark", "c-3", [] { return remove_account("a1"); }, {"b-2", "c-3"}, "c-3"},
      {"removing an unknown uuid", "a-1", [] { return remove_account("zz"); }, {"a-1", "b-2", "c-3"}, "a-1"},
      {"signing in again keeps the place",
       "a-1",
       [] { return set_active_account(account("B2", "Bo2")); },
       {"a-1", "B2", "c-3"},
       "B2"},
      {"a new account goes last",
       "a-1",
       [] { return set_active_account(account("d-4", "Di")); },
       {"a-1", "b-2", "c-3", "d-4"},
       "d-4"},
      {"selecting in other letters stores the stored form",
       "a-1",
       [] { return select_account("C3"); },
       {"a-1", "b-2", "c-3"},
       "c-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store({account("a-1", "Ada"), account("b-2", "Bo"), account("c-3", "Cy")}, c.active);
    // Fills the cache, from which the change can still work once the file is gone.
    std::ignore = active_account();
    must(remove_file_if_present(accounts_file_path()));  // Every change writes the file, even one that changes nothing.
    must(c.change());
    EXPECT_EQ(uuids(), c.uuids);
    EXPECT_EQ(must(load_accounts()).active, c.then_active);
  }
  store({account("a-1", "Ada")}, "a-1");
  EXPECT_EQ(error_of(select_account("b-2")), "Account is not saved; sign in first");
  // Only the first is stored, so the other two removals change nothing. With the list empty, the
  // mark is empty as well.
  for (const auto* uuid : {"a-1", "b-2", "c-3"}) std::ignore = remove_account(uuid);
  EXPECT_EQ(must(load_accounts()).active, "");
}

TEST_F(AccountStore, ReplacingAfterARefreshNeedsTheSameUuid) {
  store({account("a-1", "Ada"), account("b-2", "Bo")}, "b-2");
  auto renewed = account("a-1", "Ada");
  renewed.access_token = "new";
  // Replaces the tokens in place and does not move the active mark.
  must(replace_stored_account(renewed));
  EXPECT_EQ(find_account("a-1")->access_token, "new");
  EXPECT_EQ(active_account()->uuid, "b-2");

  // Here the uuid must match to the letter: "A-1" does not stand for "a-1", though find_account
  // would accept it.
  renewed.uuid = "A-1";
  EXPECT_EQ(error_of(replace_stored_account(renewed)), "Account was removed");
}

TEST(AccountIdentity, UuidsMatchWithoutDashesAndCase) {
  // Dashes do not count, so "-" equals an empty second uuid. The two arguments are not
  // interchangeable: "" with "-" is false, "-" with "" is true.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"2f9c7a41-b3e0-4d0f-8a66-c1d25e7b9f03", "2f9c7a41b3e04d0f8a66c1d25e7b9f03", true},
      {"2F9C7A41B3E04D0F8A66C1D25E7B9F03", "2f9c7a41-b3e0-4d0f-8a66-c1d25e7b9f03", true},
      {"2f9c", "2f9d", false},
      {"", "", false},
      {"", "-", false},
      {"-", "", true},  // Only an empty first uuid never matches.
  };
  for (const auto& [a, b, equal] : cases) EXPECT_EQ(uuid_equals(a, b), equal) << a << " " << b;
}

}  // namespace
}  // namespace mirn
