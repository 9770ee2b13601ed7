// Passes in a folder on a full file system, a small tmpfs that the test
// mounts itself: the full disk publishes no half master and no half live
// copy, and once space is freed the next pass leaves everything whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e_support.h"
#include "launcher_file.h"
#include "registry.h"
#include "registry_text.h"

namespace {

const std::string kEditionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";
const std::string kSeed =
    "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The "
    "Silver Ledger]\n\"ef_folder\"=\"C:\\\\Games\\\\Ironholder\"\n";

struct FullDiskCase {
  const char* name;
  bool masterThere;  // a whole master and no live copy before the full-disk pass
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public testing::TestWithParam<FullDiskCase> {
 protected:
  // Mounts the file system, or skips the test where mount is refused; with
  // HANDOVER_REQUIRE_CHECKS=1 (CI) that is a failure instead.
  void SetUp() override {
    if (mount("tmpfs", disk.Path().c_str(), "tmpfs", 0, "size=1m") != 0) {
      std::string why = std::string("mount refused (") + std::strerror(errno) +
                        "): the full-disk tests need root and a mountable tmpfs";
      const char* required = std::getenv("HANDOVER_REQUIRE_CHECKS");
      if (required != nullptr && std::strcmp(required, "1") == 0) FAIL() << why;
      GTEST_SKIP() << why;
    }
    mounted = true;
    // A link to the setup tool, whose size depends on the build (a clang
    // sanitizer build's outgrows the disk), keeps the program itself off it.
    std::filesystem::create_symlink(e2e::BinPath("fake_setup"), File("KNXSETUP.EXE"));
    e2e::WriteFileBytes(File("registry.reg"), kSeed);
    e2e::MakeRecordedFolder("C:\\Games\\Ironholder");
  }

  void TearDown() override {
    if (mounted) umount2(disk.Path().c_str(), MNT_DETACH);
  }

  std::string File(const std::string& name) const { return disk.File(name); }
  std::string Read(const std::string& name) const { return e2e::ReadFileBytes(File(name)); }
  bool Exists(const std::string& name) const { return e2e::Exists(File(name)); }

  // Fills the file system up with one file, to the last byte it takes.
  void Fill() const {
    int fd = open(File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
  }

  int Pass() const {
    return e2e::Run({e2e::BinPath("handover")},
                    e2e::PassOptions(disk.Path(), e2e::BinPath("cmd"), File("registry.reg")))
        .exitCode;
  }

  std::string Edition(const std::string& name) const {
    RegistryParse parsed = ParseRegistryText(Read("registry.reg"));
    const RegistryKey* key = parsed.ok ? FindKey(parsed.registry, kEditionKey) : nullptr;
    const RegistryValue* value = key == nullptr ? nullptr : FindValue(*key, name);
    if (value == nullptr) return "(none)";
    return value->type == ValueType::String ? value->text : std::to_string(value->number);
  }

  e2e::ScratchDir disk;
  bool mounted = false;
};

TEST_P(FullDisk, PublishesNoHalfFileAndHealsOnceSpaceIsFreed) {
  if (GetParam().masterThere) e2e::WriteFileBytes(File("_EF95.LCF"), kLauncherFile);
  Fill();

  // The query's listing is empty on the full disk: no folder, exit code 40.
  EXPECT_EQ(Pass(), 40);
  if (GetParam().masterThere) {
    EXPECT_EQ(Read("_EF95.LCF"), kLauncherFile);
  } else {
    EXPECT_FALSE(Exists("_EF95.LCF")) << Read("_EF95.LCF").size() << " bytes";
  }
  EXPECT_TRUE(!Exists("EF95.LCF") || Read("EF95.LCF") == kLauncherFile)
      << Read("EF95.LCF").size() << " bytes";

  ASSERT_EQ(unlink(File("filler").c_str()), 0);
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(Read("EF95.LCF"), kLauncherFile);
  EXPECT_FALSE(Exists("_EF95.LCH"));
  EXPECT_EQ(Edition("FolderPath"), "C:\\Games\\Ironholder");
  EXPECT_EQ(Edition("InstallPath"), "C:\\Games\\Ironholder\\EF95.EXE");
  EXPECT_EQ(Edition("ShardlineInstalled"), "1");
  EXPECT_EQ(Edition("VexwallInstalled"), "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk,
                         testing::Values(FullDiskCase{"first_run", false},
                                         FullDiskCase{"live_copy_of_a_master", true}),
                         [](const testing::TestParamInfo<FullDiskCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
