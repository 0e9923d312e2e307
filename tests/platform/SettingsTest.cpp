/*
 * Checks that CSettingsStore keeps values in its file: each test writes through one store, lets it
 * go out of scope and reads through a second one on the same path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Settings.h"

namespace {
// The file is named after the running test and removed first, so a test begins without stored
// values. A second call in the same test would delete what was written.
std::string TempIni() {
    auto dir = std::filesystem::temp_directory_path() / ("qdvr-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
    std::filesystem::remove(path);
    return path.string();
}
}  // namespace

TEST(Settings, DefaultsAndPersistence) {
    std::string path = TempIni();
    {
        CSettingsStore s(path);
        EXPECT_EQ(s.GetProfileString("User Set", "Language"), "");
        EXPECT_EQ(s.GetProfileInt("User Set", "WatchPort", 5151), 5151);
        EXPECT_TRUE(s.WriteProfileInt("User Set", "WatchPort", 6000));
        EXPECT_TRUE(s.WriteProfileString("User Set", "Full Path", "/tmp/x y"));
    }
    CSettingsStore again(path);
    EXPECT_EQ(again.GetProfileInt("User Set", "WatchPort", 5151), 6000);
    EXPECT_EQ(again.GetProfileString("User Set", "Full Path"), "/tmp/x y");
}

TEST(Settings, KeysFromUserDataCannotMakeSectionsOrLines) {
    std::string path = TempIni();
    const std::string evil = "a/b\\c]\n[User Set]\nLanguage=x";
    {
        CSettingsStore s(path);
        ASSERT_TRUE(s.WriteProfileString("Last Connected Site", evil, "v=1\nLanguage=Evil"));
    }
    CSettingsStore again(path);
    EXPECT_EQ(again.GetProfileString("Last Connected Site", evil), "v=1\nLanguage=Evil");
    // Written unescaped, the line breaks in the key would open a [User Set] section with a
    // Language entry.
    EXPECT_FALSE(again.HasValue("User Set", "Language"));
}

TEST(Settings, KeysThatBeginLikeACommentReadBack) {
    std::string path = TempIni();
    {
        CSettingsStore s(path);
        for (const char* key : {";ops", "#ops", "a;b#c"}) ASSERT_TRUE(s.WriteProfileInt("Last Connected Site", key, 3));
    }
    CSettingsStore again(path);
    // The default of -1 tells a lost key from the stored 3.
    for (const char* key : {";ops", "#ops", "a;b#c"})
        EXPECT_EQ(again.GetProfileInt("Last Connected Site", key, -1), 3) << key;
}
