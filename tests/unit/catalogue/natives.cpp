/*
 * Packs small zip archives, has extract_natives unpack them and compares what lands in the target
 * folder, by name and content. Extraction drops the folders inside an archive, picks files by the
 * ending of the target system, and keeps the first file of a name. The last test reads entry names
 * directly through ZipReader, which turns those that are no UTF-8 into UTF-8.
 */
#include "catalogue/natives.h"

#include "core/cancel.h"
#include "core/zip.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Natives : public TempFolderTest {
 protected:
  LibraryFile archive(std::string_view name, const std::vector<std::pair<std::string, std::string>>& entries,
                      bool native = true) {
    const auto path = must(folder.child(name));
    must(write_file(path, zip_of(entries)));
    return {.path = path, .native = native};
  }

  std::vector<std::string> extracted() {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(target)) names.push_back(entry.name + "=" + must(read_file(entry.path)));
    return names;
  }

  const Path target = folder / "versions" / "1.8.9" / "natives";
};

TEST_F(Natives, TakesTheTargetsOwnKind) {
  // "libopenal.so.1" contains ".so" but does not end in it, so it is left out like the dll.
  const auto jar = archive("linux.jar", {{"liblwjgl.so", "elf"}, {"lwjgl.dll", "pe"}, {"libopenal.so.1", "versioned"}});
  must(extract_natives({jar}, target, platform::kLinuxTarget));
  EXPECT_THAT(extracted(), ElementsAre("liblwjgl.so=elf"));
}

TEST_F(Natives, UnpacksTheDllsFlatAndKeepsWhatIsThere) {
  // The signature folder is matched by exact case, so "meta-inf/lower.dll" is unpacked while
  // "META-INF/x.dll" is not; the ending ignores case, so "lwjgl64.DLL" counts. Backslashes
  // separate folders as slashes do.
  const auto first = archive("a.jar", {{"META-INF/", ""},
                                       {"META-INF/x.dll", "signed"},
                                       {"meta-inf/lower.dll", "lower"},
                                       {"org/lwjgl/lwjgl64.DLL", "upper"},
                                       {"deep\\folder\\", ""},
                                       {"deep\\folder\\back.dll", "back"},
                                       {"readme.txt", "text"},
                                       {"same.dll", "first"}});
  const auto second = archive("b.jar", {{"other/same.dll", "second"}, {"new.dll", "new"}});
  const auto not_native = archive("c.jar", {{"plain.dll", "plain"}}, false);
  must(extract_natives({first, not_native, second}, target, platform::kWindowsTarget));
  EXPECT_THAT(extracted(),
              ElementsAre("back.dll=back", "lower.dll=lower", "lwjgl64.DLL=upper", "new.dll=new", "same.dll=first"));

  // Changed content shows whether a second extraction overwrites; it must leave the file alone.
  must(write_file(target / "new.dll", "changed"));
  must(extract_natives({second}, target, platform::kWindowsTarget));
  EXPECT_EQ(must(read_file(target / "new.dll")), "changed");
}

TEST_F(Natives, WritesNothingOutsideItsFolder) {
  const auto hostile = archive("evil.jar", {{"../../escape.dll", "a"},
                                            {"C:evil.dll", "b"},
                                            {"sub/C:\\Windows\\evil.dll", "c"},
                                            {"con.dll", "d"},
                                            {"..\\..\\back.dll", "e"},
                                            {"/abs/root.dll", "f"}});
  must(extract_natives({hostile}, target, platform::kWindowsTarget));
  // The letters tell which entry gave each file: evil.dll holds "c", so "C:evil.dll" was dropped
  // and not cut down to its end. "con.dll" is a device name on Windows and is dropped too.
  EXPECT_THAT(extracted(), ElementsAre("back.dll=e", "escape.dll=a", "evil.dll=c", "root.dll=f"));
  EXPECT_FALSE(path_exists(folder / "escape.dll"));
  EXPECT_FALSE(path_exists(folder / "versions" / "back.dll"));
}

TEST_F(Natives, NamesTheArchiveThatCannotBeRead) {
  const LibraryFile missing{.path = folder / "gone.jar", .native = true};
  EXPECT_THAT(error_of(extract_natives({missing}, target, platform::kWindowsTarget)), HasSubstr("natives gone.jar: "));
  must(write_file(folder / "broken.jar", "PK not a zip at all"));
  const LibraryFile broken{.path = folder / "broken.jar", .native = true};
  EXPECT_THAT(error_of(extract_natives({broken}, target, platform::kWindowsTarget)), HasSubstr("natives broken.jar: "));

  // Without native archives the folder is still made.
  const auto empty = folder / "empty" / "natives";
  must(extract_natives({}, empty, platform::kWindowsTarget));
  EXPECT_TRUE(is_directory(empty));
}

TEST_F(Natives, StopsWhenCancelled) {
  const auto jar = archive("a.jar", {{"a.dll", "a"}});
  CancelToken token;
  token.cancel();
  // extract_natives is passed no token, so the scope is what makes the cancelled one visible to
  // it.
  const CancelScope scope(token);
  EXPECT_EQ(error_of(extract_natives({jar}, target, platform::kWindowsTarget)), "cancelled");
  EXPECT_TRUE(extracted().empty());
}

TEST_F(Natives, ReadsNamesThatAreNoUtf8AsCodePage437) {
  must(write_file(folder / "n.zip", zip_of({{"caf\x82.dll", "x"}, {"t\xc3\xa9.dll", "y"}})));
  const auto zip = must(ZipReader::open(folder / "n.zip"));
  ASSERT_EQ(zip.entry_count(), 2);
  // Byte 82 is an e with an acute accent in code page 437. The second name is valid UTF-8 and
  // stays as it is; read as code page 437 its two bytes would come out as two other characters.
  EXPECT_EQ(must(zip.entry_name(0)), "caf\xc3\xa9.dll");
  EXPECT_EQ(must(zip.entry_name(1)), "t\xc3\xa9.dll");
  EXPECT_EQ(must(zip.read_entry(1)), "y");
}

}  // namespace
}  // namespace mirn
