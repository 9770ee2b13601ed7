// Which current folders the pass refuses before its first command, by the
// name GetCurrentDirectoryA gives: cmd.exe runs commands only in a folder
// with a drive letter. Network and DOS device paths as the file path formats
// of Windows name them ("\\?\UNC\server\share" is a network folder).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console_texts.h"
#include "current_folder.h"

namespace {

struct FolderCase {
  const char* name;
  std::string folder;
  std::string_view refusal;  // empty: the pass runs there
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderNames : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderNames, AreRefusedWithTheLineOfTheirKind) {
  EXPECT_EQ(FolderNameRefusal(GetParam().folder), GetParam().refusal);
}

const std::string_view kNetwork = kNetworkFolderText;
const std::string_view kDevice = kDevicePathText;

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderNames,
    testing::Values(FolderCase{"drive_letter", "C:\\Games\\Emberfall", {}},
                    FolderCase{"drive_root", "C:\\", {}},
                    FolderCase{"one_backslash", "\\Games", {}},
                    FolderCase{"network_share", "\\\\server\\share", kNetwork},
                    FolderCase{"network_folder_below_a_share", "\\\\server\\share\\Games", kNetwork},
                    FolderCase{"long_path_prefix", "\\\\?\\C:\\Games", kDevice},
                    FolderCase{"device_namespace", "\\\\.\\C:\\Games", kDevice},
                    FolderCase{"volume_name", "\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\", kDevice},
                    FolderCase{"long_path_prefix_of_a_share", "\\\\?\\UNC\\server\\share", kNetwork},
                    FolderCase{"device_namespace_of_a_share", "\\\\.\\UNC\\server\\share", kNetwork},
                    FolderCase{"unc_in_lower_case", "\\\\?\\unc\\server\\share", kNetwork},
                    FolderCase{"unc_without_its_backslash", "\\\\?\\UNCLE\\Games", kDevice},
                    FolderCase{"no_name_at_all", "", {}}),
    [](const testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

}  // namespace
