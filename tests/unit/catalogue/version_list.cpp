#include "catalogue/version_list.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(VersionList, RowsKeepTheManifestsOrderAndKinds) {
  const auto manifest = must(from_json_text<Manifest>(R"({"latest": {}, "versions": [
      {"id": "26.2", "type": "release", "url": "u", "time": "t", "releaseTime": "2026-06-16T12:00:00+00:00"},
      {"id": "a1.0", "type": "old_alpha"},
      {"id": "26.2", "type": "snapshot"}]})"));
  EXPECT_EQ(version_rows(manifest), json(R"([
      {"id": "26.2", "type": "release", "released": "2026-06-16T12:00:00+00:00"},
      {"id": "a1.0", "type": "old_alpha", "released": ""},
      {"id": "26.2", "type": "snapshot", "released": ""}])"));
  EXPECT_THAT(error_of(from_json_text<Manifest>(R"({"versions": [{"id": "a", "id": "b"}]})")),
              testing::HasSubstr("duplicate field `id`"));
}

TEST(VersionList, ArtTakesTheFirstPictureOfEachVersion) {
  const auto notes = json(R"({"entries": [
      {"version": "1.0", "title": "One", "image": {"url": "https://cdn.test/one.png"}},
      {"version": "1.0", "title": "Again", "image": {"url": "/again.png"}},
      {"version": "2.0", "image": {"url": "/v2/images/two.png"}},
      {"version": "3.0", "title": 3, "image": {"url": "images/three.png"}},
      {"version": "4.0", "image": {"title": "no address"}},
      {"version": "5.0", "image": {"url": 5}},
      {"version": "", "image": {"url": "/empty-version.png"}},
      {"version": "6.0", "image": {"url": ""}},
      "not an object"]})");
  EXPECT_EQ(to_json_text(version_art_of(notes, "https://content.test")), to_json_text(json(R"({
      "1.0": {"image": "https://cdn.test/one.png", "title": "One"},
      "2.0": {"image": "https://content.test/v2/images/two.png", "title": ""},
      "3.0": {"image": "https://content.test/v2/images/three.png", "title": ""}})")));
  for (const auto* other : {"[]", "{}", R"({"entries": {}})", "null"}) {
    EXPECT_EQ(version_art_of(json(other), "https://content.test"), Json::object()) << other;
  }
}

}  // namespace
}  // namespace mirn
