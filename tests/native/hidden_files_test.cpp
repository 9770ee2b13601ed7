// Hidden and system files as Windows treats them, where Wine does not: the
// POSIX layer's CreateFile and the stand-in interpreter's ">" and del. The
// attributes live in user.DOSATTRIB, as Wine keeps them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dos_attributes_or_skip.h"
#include "e2e_support.h"
#include "win32.h"

namespace {

struct AttributeCase {
  const char* name;
  const char* dosAttrib;
  DWORD attributes;
};

void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.name; }

const AttributeCase kAttributeCases[] = {
    {"hidden", "0x2", FILE_ATTRIBUTE_HIDDEN},
    {"system", "0x4", FILE_ATTRIBUTE_SYSTEM},
    {"hidden_and_system", "0x6", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
};

std::string CaseName(const testing::TestParamInfo<AttributeCase>& param) {
  return param.param.name;
}

class HiddenOrSystemFile : public testing::TestWithParam<AttributeCase> {
 protected:
  void SetUp() override {
    e2e::WriteFileBytes(folder.File("f"), "kept");
    SET_DOS_ATTRIBUTES_OR_SKIP(folder.File("f"), GetParam().dosAttrib);
  }

  HANDLE Open(DWORD disposition, DWORD attributes) const {
    return CreateFileA(folder.File("f").c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                       attributes, nullptr);
  }

  e2e::RunResult Cmd(const std::string& line) const {
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.env = e2e::BaseEnv();
    options.stdinFile = "/dev/null";
    return e2e::Run({e2e::BinPath("cmd"), line}, options);
  }

  e2e::ScratchDir folder;
};

// CreateFile's documentation: with CREATE_ALWAYS and FILE_ATTRIBUTE_NORMAL it
// fails with ERROR_ACCESS_DENIED when the file exists and is hidden or
// system; asking for the file's own attributes replaces it, and opening it
// as it stands is allowed.
TEST_P(HiddenOrSystemFile, IsReplacedByCreateAlwaysOnlyWithItsOwnAttributes) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(Open(CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("f")), "kept");
  HANDLE existing = Open(OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(existing, INVALID_HANDLE_VALUE);
  CloseHandle(existing);
  HANDLE replaced = Open(CREATE_ALWAYS, GetParam().attributes);
  ASSERT_NE(replaced, INVALID_HANDLE_VALUE);
  CloseHandle(replaced);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("f")), "");
}

// cmd.exe's ">" opens its file as CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL,
// so it refuses the file ("Access is denied."); ">>" appends to it.
TEST_P(HiddenOrSystemFile, IsRefusedByTheStandInsTruncatingRedirection) {
  e2e::RunResult truncating = Cmd("/C echo x> f");
  EXPECT_EQ(truncating.exitCode, 1);
  EXPECT_EQ(truncating.err, "cmd: Access is denied.\n");
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("f")), "kept");
  EXPECT_EQ(Cmd("/C echo x>> f").exitCode, 0);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("f")), "keptx\r\n");
}

// del without /A passes over a hidden file, as if it were not there ("Could
// Not Find" and its full name); a file that is only system is deleted.
TEST_P(HiddenOrSystemFile, IsDeletedByTheStandInOnlyWhenNotHidden) {
  e2e::RunResult run = Cmd("/C del f");
  bool hidden = (GetParam().attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  EXPECT_EQ(e2e::Exists(folder.File("f")), hidden);
  EXPECT_EQ(run.err, hidden ? "cmd: Could Not Find " + e2e::WindowsPath(folder.File("f")) + "\n" : "");
  EXPECT_EQ(run.exitCode, hidden ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenOrSystemFile, testing::ValuesIn(kAttributeCases), CaseName);

}  // namespace
