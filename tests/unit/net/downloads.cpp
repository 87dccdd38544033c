#include <thread>

#include "core/cancel.h"
#include "core/files.h"
#include "net/download.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "support/stand_ins.h"

namespace mirn {
namespace {

std::string sha1_of(std::string_view bytes) { return digest_of(platform::DigestKind::kSha1, bytes); }

class DownloadTest : public TempFolderTest {
 protected:
  /// A file of its own at https://files.test/{test}/{name}, so that tests never share requests.
  std::string serve(std::string_view name, std::string_view content) {
    const auto path = fmt::format("/{}/{}", test_name(), name);
    services_->serve("files.test", path, content);
    return "https://files.test" + path;
  }

  static std::string test_name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

  std::size_t requests_for(std::string_view url) { return services_->requests(url).size(); }

  // Content that is still arriving goes to a file ending in ".part", so one that remains means a
  // failed or cancelled download did not tidy up.
  bool part_files_left() {
    for (const auto& entry : entries_of(target_folder)) {
      if (entry.name.ends_with(".part")) return true;
    }
    return false;
  }

  void SetUp() override {
    services_ = StandIns::shared();
    if (services_ == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
  }

  StandIns* services_ = nullptr;
  // The fixture does not create it, so downloads into it have to make the folder themselves.
  const Path target_folder = folder / "objects";
};

TEST_F(DownloadTest, CorruptTwiceThenWhole) {
  const auto url = serve("twice.bin", "the real content");
  // Two corrupt answers, then a whole one: the third and last attempt succeeds, which gives the
  // three requests counted below.
  services_->fault(url, {{"corrupt", true}, {"times", 2}});
  const auto target = target_folder / "twice.bin";
  // The digest is passed in capitals to show that case does not matter when it is compared.
  must(download_file(url, target, to_upper_ascii(sha1_of("the real content"))));
  EXPECT_EQ(must(read_file(target)), "the real content");
  EXPECT_EQ(requests_for(url), 3U);
  // 16 is the length of "the real content" in bytes.
  EXPECT_TRUE(file_is_verified(target, sha1_of("the real content"), 16));
}

TEST_F(DownloadTest, FailuresAfterThreeAttemptsLeaveTheOldFile) {
  const auto corrupt = serve("always.bin", "content");
  // Without a number of times the fault stays, so all three attempts fail.
  services_->fault(corrupt, {{"corrupt", true}});
  const auto target = target_folder / "always.bin";
  must(write_file(target, "the old file"));

  EXPECT_EQ(error_of(download_file(corrupt, target, sha1_of("content"))), "checksum mismatch for always.bin");
  EXPECT_EQ(requests_for(corrupt), 3U);
  // The target is replaced only by content that passed its check, so the earlier file survives.
  EXPECT_EQ(must(read_file(target)), "the old file");

  const auto missing = fmt::format("https://files.test/{}/missing.bin", test_name());
  const auto start = steady_now();
  EXPECT_EQ(error_of(download_file(missing, target_folder / "missing.bin", "")), missing + ": HTTP 404");
  // An HTTP 404 is tried three times as well, and the pauses between the attempts make up this
  // minimum.
  EXPECT_GE(elapsed_since(start), 2100ms);
  EXPECT_EQ(requests_for(missing), 3U);
  EXPECT_FALSE(path_exists(target_folder / "missing.bin"));
  EXPECT_FALSE(part_files_left());
}

// With neither digest nor size to compare, an empty body must not be mistaken for a failed
// transfer.
TEST_F(DownloadTest, AnEmptyBodyWithoutDigestIsAnEmptyFile) {
  const auto url = serve("empty.bin", "");
  must(download_file(url, target_folder / "empty.bin", ""));
  EXPECT_EQ(must(read_file(target_folder / "empty.bin")), "");
  EXPECT_TRUE(file_is_verified(target_folder / "empty.bin", sha1_of(""), 0));
}

TEST_F(DownloadTest, AFolderThatCannotBeMadeFailsAtOnce) {
  const auto url = serve("f.bin", "x");
  // A plain file takes the place of the parent folder, so the folder cannot be created.
  must(write_file(folder / "blocker", "a file where a folder should be"));
  const auto start = steady_now();
  EXPECT_FALSE(download_file(url, folder / "blocker" / "f.bin", ""));
  // Too short for the pauses between attempts. With no request counted either, this shows that the
  // folder is tried before the network and that its failure is final.
  EXPECT_LT(elapsed_since(start), 600ms);
  EXPECT_EQ(requests_for(url), 0U);
}

TEST_F(DownloadTest, CancelStopsAStalledBodyPromptly) {
  const auto url = serve("stalled.bin", std::string(100'000, 's'));
  services_->fault(url, {{"stall", true}, {"id", test_name()}});
  const CancelToken token;
  std::jthread canceller([&] {
    sleep_for(300ms);
    token.cancel();
  });
  // The download is not handed the token; it finds it through this scope, which has to be open on
  // the calling thread.
  const CancelScope scope(token);
  const auto start = steady_now();
  EXPECT_EQ(error_of(download_file(url, target_folder / "stalled.bin", "")), "cancelled");
  EXPECT_LT(elapsed_since(start), 1500ms);
  // A single request shows that a cancelled download is not tried again.
  EXPECT_EQ(requests_for(url), 1U);
  EXPECT_FALSE(part_files_left());
  // The services outlive this test, so the stalled answer is let go.
  services_->command({{"do", "release"}, {"id", test_name()}});
}

TEST_F(DownloadTest, TwoDownloadsOfOnePathTakeTurns) {
  const auto url = serve("shared.bin", std::string(50'000, 'z'));
  const auto sha1 = sha1_of(std::string(50'000, 'z'));
  // Only the first request stalls. A second one would go through at once and show up in the count.
  services_->fault(url, {{"stall", true}, {"times", 1}, {"id", test_name()}});
  const auto target = target_folder / "shared.bin";
  Result<void> first;
  Result<void> second;
  {
    std::jthread one([&] { first = download_file(url, target, sha1); });
    // Makes sure that the first download holds the path before the second asks for it.
    ASSERT_TRUE(poll_until([&] { return requests_for(url) == 1; }, 5000ms, 10ms));
    std::jthread two([&] { second = download_file(url, target, sha1); });
    // Gives the second download time to reach the path while the first is still stalled.
    sleep_for(100ms);
    services_->command({{"do", "release"}, {"id", test_name()}});
  }
  EXPECT_TRUE(first) << error_of(first);
  EXPECT_TRUE(second) << error_of(second);
  // The second waits for its turn, finds a file that matches the digest and fetches nothing.
  EXPECT_EQ(requests_for(url), 1U);
}

TEST_F(DownloadTest, ParallelRunFetchesOnlyWhatIsMissing) {
  std::vector<DownloadTask> tasks;
  std::vector<std::string> urls;
  for (int i = 0; i < 10; i++) {
    const auto content = fmt::format("object {}", i);
    const auto name = fmt::format("{}.bin", i);
    // Number 3 gets a URL that is not served yet, so it fails with a 404 until the test serves it
    // below.
    urls.push_back(i == 3 ? fmt::format("https://files.test/{}/{}", test_name(), name) : serve(name, content));
    tasks.push_back({urls.back(), target_folder / FixedName("x") / *FileName::check(name), sha1_of(content),
                     static_cast<std::int64_t>(content.size())});
  }
  // One object under two names, as real asset indexes have.
  tasks.push_back(tasks[5]);
  // Number 7 stays corrupt until its id is released, which makes it the second failure of the
  // first run.
  services_->fault(urls[7], {{"corrupt", true}, {"id", "corrupt 7"}});

  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
  // The run reports progress from several threads, so the list needs a lock.
  std::mutex steps_lock;
  const DownloadProgress progress = [&](std::uint64_t done, std::uint64_t total) {
    const std::scoped_lock held(steps_lock);
    steps.emplace_back(done, total);
  };
  const auto first = download_parallel(tasks, 4, progress);
  EXPECT_THAT(error_of(first), testing::StartsWith("2 downloads failed, first: "));
  // There is one step for each of the eleven tasks, counting the two that fail and the one listed
  // twice.
  EXPECT_EQ(steps.size(), tasks.size());
  // Takes the highest count instead of the last entry, because steps from different threads may be
  // added out of order.
  EXPECT_EQ(std::ranges::max(steps).first, tasks.size());
  EXPECT_EQ(requests_for(urls[5]), 1U);
  EXPECT_FALSE(part_files_left());

  services_->serve("files.test", fmt::format("/{}/3.bin", test_name()), "object 3");
  services_->command({{"do", "release"}, {"id", "corrupt 7"}});
  const auto before = services_->requests("files.test/" + test_name()).size();
  must(download_parallel(tasks, 4));
  const auto fetched = services_->requests("files.test/" + test_name()).size() - before;
  // Only numbers 3 and 7 are asked for again, once each; the other files are recognised as
  // complete.
  EXPECT_EQ(fetched, 2U);
  for (const auto& task : tasks) EXPECT_TRUE(file_is_verified(task.path, task.sha1, task.size)) << task.path;
}

TEST_F(DownloadTest, CancelledRunSavesTheCacheAndSaysCancelled) {
  const auto url = serve("one.bin", "one");
  must(download_parallel({}, 16));
  // A run without tasks has nothing to remember and writes no cache file.
  EXPECT_FALSE(path_exists(verified_cache_path()));
  const CancelToken token;
  // Cancelled before the run starts, so not even a first request may go out.
  token.cancel();
  const CancelScope scope(token);
  EXPECT_EQ(error_of(download_parallel({{url, target_folder / "one.bin", "", 0}}, 3)), "cancelled");
  EXPECT_EQ(requests_for(url), 0U);
}

// A digest is exactly 40 hex digits: the cases try 39, 41 and one with a "z". Blanks before it and
// a file name after it are allowed, and anything else gives an empty text.
TEST(RepositoryDigest, TakesTheFirstWordWhenItIsASha1) {
  const std::string digest = "0123456789abcdef0123456789ABCDEF01234567";
  const std::pair<std::string, std::string> cases[] = {
      {digest, digest},
      {digest + "\n", digest},
      {"  " + digest + "  loader-0.19.3.jar\r\n", digest},
      {digest.substr(1), ""},
      {digest + "0", ""},
      {"<html>not found</html>", ""},
      {"", ""},
      {"z123456789abcdef0123456789abcdef01234567", ""},
  };
  for (const auto& [document, expected] : cases) EXPECT_EQ(repository_sha1_of(document), expected) << document;
}

TEST_F(DownloadTest, AFileWithoutDigestMustMatchItsRepositorysWhenItArrives) {
  const auto good = serve("good.jar", "the loader");
  serve("good.jar.sha1", sha1_of("the loader") + "  good.jar\n");
  const auto bad = serve("bad.jar", "a changed loader");
  // The digest belongs to other content, as if the jar had been changed after it was published.
  serve("bad.jar.sha1", sha1_of("the loader"));
  const auto bare = serve("bare.jar", "no digest beside it");
  const auto task = [&](const std::string& url, std::string_view name) {
    // Digest and size are left empty, so the address of the ".sha1" file is all the run has to
    // check against.
    return DownloadTask{url, target_folder / *FileName::check(name), {}, 0, url + ".sha1"};
  };

  must(download_parallel({task(good, "good.jar")}, 1));
  EXPECT_EQ(must(read_file(target_folder / "good.jar")), "the loader");
  EXPECT_THAT(error_of(download_parallel({task(bad, "bad.jar")}, 1)), testing::HasSubstr("checksum mismatch"));
  EXPECT_FALSE(path_exists(target_folder / "bad.jar"));
  // When the repository has no digest, the download fails instead of going through unchecked, and
  // no jar is left behind.
  EXPECT_THAT(error_of(download_parallel({task(bare, "bare.jar")}, 1)), testing::HasSubstr("bare.jar.sha1: HTTP 404"));
  EXPECT_FALSE(path_exists(target_folder / "bare.jar"));

  // What is on disk already is taken as it is, without asking the repository.
  must(write_file(target_folder / "bare.jar", "put there by hand"));
  const auto before = requests_for(bare);
  must(download_parallel({task(bare, "bare.jar")}, 1));
  EXPECT_EQ(requests_for(bare), before);
}

}  // namespace
}  // namespace mirn
