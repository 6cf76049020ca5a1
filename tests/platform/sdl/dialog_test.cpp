// The argument vectors of the two file-dialog programs.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_backend.h"

namespace {

const FileFilter OBJECT_FILTERS[] = {
    {"3ds objects (*.3ds)", "*.3ds"},
    {"asc objects (*.asc)", "*.asc"},
    {"All objects", "*.3ds;*.asc"},
};

using Arguments = std::vector<std::string>;

TEST(FileDialogArguments, Zenity) {
    EXPECT_EQ(ZenityArguments(OBJECT_FILTERS, 3, "/home/user/my city.3ds"),
              (Arguments{"zenity", "--file-selection", "--filename=/home/user/my city.3ds",
                         "--file-filter=3ds objects (*.3ds) | *.3ds", "--file-filter=asc objects (*.asc) | *.asc",
                         "--file-filter=All objects | *.3ds *.asc"}));
    // Nothing chosen yet: no name proposed.
    EXPECT_EQ(ZenityArguments(OBJECT_FILTERS, 1, ""),
              (Arguments{"zenity", "--file-selection", "--file-filter=3ds objects (*.3ds) | *.3ds"}));
}

TEST(FileDialogArguments, Kdialog) {
    EXPECT_EQ(KdialogArguments(OBJECT_FILTERS, 3, "/home/user/my city.3ds"),
              (Arguments{"kdialog", "--getopenfilename", "/home/user/my city.3ds",
                         "*.3ds|3ds objects (*.3ds)\n*.asc|asc objects (*.asc)\n*.3ds *.asc|All objects"}));
    EXPECT_EQ(KdialogArguments(OBJECT_FILTERS, 0, ""), (Arguments{"kdialog", "--getopenfilename", "."}));
}

}  // namespace
