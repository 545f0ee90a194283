// Saving in place: the file replaced keeps its mode and owner, a read-only
// file is refused, a symbolic link stays a link, any valid name can be saved
// and a temporary file left by an unfinished save is removed by the next.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/file_output.h"
#include "model/native_file.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, named after the process id and the test, so parallel
// runs never meet and a listing shows only what that test made. The document is created before the
// test body and the folder is removed after it.
class SavingInPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
    folder = fs::temp_directory_path() /
             ("kv_saving_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override {
    vlDestroyDocument();
    fs::remove_all(folder);
  }

  static std::string contents(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void write(const fs::path &p, const std::string &text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  // Uses lstat, so a symbolic link would report itself rather than the file it points to.
  static struct stat status(const fs::path &p) {
    struct stat s {};
    EXPECT_EQ(::lstat(p.c_str(), &s), 0) << p;
    return s;
  }
  // Names in the folder, hidden ones too.
  std::vector<std::string> names(const fs::path &in) {
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(in)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }
  bool save(const fs::path &p) { return vlWriteDocument(p.wstring().c_str()) == 1; }

  fs::path folder;
};

TEST_F(SavingInPlace, ReplacedFileKeepsItsModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0664, 0604}) {
    SCOPED_TRACE(mode);
    const fs::path target = folder / "model.vlf";
    write(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(save(target));
    // The mask 07777 drops the file type bits and keeps the permissions with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(status(target).st_mode & 07777, mode);
    EXPECT_NE(contents(target), "old");
  }
  // Giving a file to another owner takes root, so other users skip this part.
  if (geteuid() == 0) {
    const fs::path target = folder / "theirs.vlf";
    write(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    ASSERT_TRUE(save(target));
    EXPECT_EQ(status(target).st_uid, 4321u);
    EXPECT_EQ(status(target).st_gid, 4322u);
  }
  // A new file takes the usual mode of new files.
  mode_t mask = ::umask(022);
  ASSERT_TRUE(save(folder / "new.vlf"));
  ::umask(mask);
  // 0666 less the umask 022 gives 0644.
  EXPECT_EQ(status(folder / "new.vlf").st_mode & 07777, 0644u);
}

TEST_F(SavingInPlace, ReadOnlyFileIsRefused) {
  const fs::path target = folder / "kept.vlf";
  write(target, "keep me");
  // Replacing a name needs write permission on the folder, not on the file, so 0444 alone would
  // not stop a rename over it.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_FALSE(save(target));
  ASSERT_EQ(bridge().statuses.size(), 1u);
  EXPECT_EQ(bridge().statuses[0].text, 26);
  EXPECT_EQ(contents(target), "keep me");
  EXPECT_EQ(status(target).st_mode & 07777, 0444u);
  // The whole folder is listed, so a temporary file left by the refused save would show.
  EXPECT_EQ(names(folder), std::vector<std::string>{"kept.vlf"});
  // A refused save must not give the document the name it failed to write.
  EXPECT_EQ(std::wstring(vlVelor->fileName), L"");
}

TEST_F(SavingInPlace, SymbolicLinkIsWrittenThrough) {
  fs::create_directories(folder / "real");
  fs::create_directories(folder / "links");
  const fs::path real = folder / "real" / "model.vlf";
  write(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  const fs::path link = folder / "links" / "model.vlf";
  // The target is relative to the link's folder, not to the current directory: from links it leads
  // to real/model.vlf.
  fs::create_symlink("../real/model.vlf", link);
  ASSERT_TRUE(save(link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(contents(real), "old");
  EXPECT_EQ(status(real).st_mode & 07777, 0600u);
  EXPECT_EQ(names(folder / "links"), std::vector<std::string>{"model.vlf"});
  EXPECT_EQ(names(folder / "real"), std::vector<std::string>{"model.vlf"});
  // A link to a file not made yet makes it where the link points.
  const fs::path ahead = folder / "links" / "ahead.vlf";
  fs::create_symlink("../real/ahead.vlf", ahead);
  ASSERT_TRUE(save(ahead));
  EXPECT_TRUE(fs::is_symlink(ahead));
  // The document has not changed between the two saves, so the first file serves as the expected
  // content of the second.
  EXPECT_EQ(contents(folder / "real" / "ahead.vlf"), contents(real));
}

TEST_F(SavingInPlace, LongestNamesSave) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  // 255 bytes is the usual limit for one file name, so a temporary name made by lengthening the
  // target's would not fit at 250 or 255.
  for (size_t length : {249u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".vlf";
    EXPECT_TRUE(save(name));
    EXPECT_TRUE(fs::exists(folder / name));
  }
  // The current directory belongs to the whole process, so it is put back before the folder is
  // removed.
  fs::current_path(here);
}

TEST_F(SavingInPlace, TemporaryFileOfAnUnfinishedSaveIsRemoved) {
  const fs::path target = folder / "model.vlf";
  const fs::path stale = vlTemporarySavePath(target.string());
  EXPECT_EQ(stale.parent_path(), folder);
  EXPECT_LT(stale.filename().string().size(), 32u);
  write(stale, "left by a crash");
  // Mode 0400 keeps an ordinary user from opening the leftover for writing, but deleting it needs
  // only the folder's permission.
  ASSERT_EQ(::chmod(stale.c_str(), 0400), 0);
  ASSERT_TRUE(save(target));
  EXPECT_EQ(names(folder), std::vector<std::string>{"model.vlf"});
}

}  // namespace
