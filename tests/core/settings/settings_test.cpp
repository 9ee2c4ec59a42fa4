/*
 * Tests reading and writing the program's settings file. ReadSettings takes the file path and the
 * definition folder to use when the file has none. It returns the settings with a list of error
 * texts. WriteSettings writes every known key in a fixed table order, while keeping foreign
 * sections and keys where they stood. A malformed value becomes one error and leaves that field at
 * its default. Values that could not be read also keep their default.
 */
#include "platform/error.h"
#include "settings/encoding.h"
#include "settings/settings.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace corvane::settings {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Sets every field away from its default so that a key lost in a round trip shows as a difference.
// The text fields hold non-ASCII characters, and the password holds '=' and ';'.
Settings Changed() {
    Settings s;
    s.top = 40;
    s.left = -8;
    s.height = 700;
    s.width = 1019;
    s.mainFormState = 1;
    // The splitter values count up from 100 so that two splitters swapped in the file would
    // differ.
    for (size_t i = 0; i < s.splitters.size(); ++i) s.splitters[i] = static_cast<int>(100 + i);
    s.timerMode = scheduler::TimerMode::Weekly;
    s.intervalMinutes = 14400;
    s.dailyHour = 23;
    s.weeklyHour = 5;
    s.weeklyDay = 6;
    s.definitionFolder = "/data/t\xC3\xA4sks";
    s.mailNotification = 1;
    s.mailAddress = "a@example.org; b@example.org";
    s.smtpAccount = "J\xC3\xB6rg \xF0\x9F\x98\x80";
    s.smtpServer = "mail.example.org";
    s.password = "p=ss;word \xE2\x82\xAC";
    s.port = "587";
    s.smtpAuthentication = 1;
    s.deletionGuard = 0;
    return s;
}

TEST(Settings, MissingFileGivesTheDefaults) {
    TempDir dir;
    // With no file, the second argument becomes definitionFolder and every other field keeps its
    // default, with no errors.
    const SettingsRead read = ReadSettings(dir / kSettingsFileName, "/home/u/Documents/Corvane");
    Settings expected;
    expected.definitionFolder = "/home/u/Documents/Corvane";
    EXPECT_EQ(read.settings, expected);
    EXPECT_TRUE(read.errors.empty());
    EXPECT_EQ(expected.height, 600);
    EXPECT_EQ(expected.width, 800);
    EXPECT_EQ(expected.intervalMinutes, 60);
    EXPECT_EQ(expected.port, "25");
}

TEST(Settings, EveryKeyComesBack) {
    TempDir dir;
    const std::string path = dir / kSettingsFileName;
    const Settings written = Changed();
    // Writing then reading must give back equal settings. The "/elsewhere" fallback is not used,
    // because the file holds a folder.
    WriteSettings(path, written);
    const SettingsRead read = ReadSettings(path, "/elsewhere");
    EXPECT_TRUE(read.errors.empty());
    EXPECT_EQ(read.settings, written);

    Settings empty;
    empty.definitionFolder = "/x";
    // An empty port is written as "Port=" and reads back empty rather than as the default "25".
    empty.port = "";
    WriteSettings(path, empty);
    EXPECT_EQ(ReadSettings(path, "/elsewhere").settings, empty);
}

TEST(Settings, WritesTheKeysInTableOrder) {
    TempDir dir;
    const std::string path = dir / kSettingsFileName;
    Settings s;
    s.definitionFolder = "/pf";
    s.smtpAccount = "ab";
    WriteSettings(path, s);
    // The whole file is expected byte for byte: section by section, keys in table order, CRLF
    // endings. SMTP Account is stored in its EncodeSetting form, while an empty password writes
    // nothing.
    const std::string expected =
        "[Position]\r\nTop=1\r\nLeft=1\r\nHeight=600\r\nWidth=800\r\nMainFormState=0\r\n"
        "Splitter1=200\r\nSplitter2=200\r\nSplitter3=280\r\nSplitter4=300\r\nSplitter5=400\r\n"
        "Splitter6=400\r\nSplitter7=200\r\nSplitter8=400\r\nSplitter9=200\r\n"
        "Splitter10=400\r\nSplitter11=400\r\nSplitter12=400\r\nSplitter13=200\r\n"
        "TimerSet=0\r\nTI1=60\r\nTI2=0\r\nTI3b=0\r\nTI3a=0\r\n"
        "[Directories]\r\nData Mirror Definition Files=/pf\r\n"
        "[Settings]\r\nMail Notification=0\r\ne-Mail Address=\r\nSMTP Account=" +
        EncodeSetting("ab") +
        "\r\nSMTP Server=\r\nPWD=\r\nPort=25\r\nSMTP Authentication=0\r\nDeletion Guard=1\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    // The 32 keys are 5 window keys, 13 splitters, 5 timer keys, 1 folder and 8 mail settings. The
    // Registry mark is not among them.
    EXPECT_EQ(WrittenKeys().size(), 32u);

    // The registration mark is written only once a registration succeeded.
    s.registrationDone = true;
    WriteSettings(path, s);
    // Setting registrationDone adds a Registry section with Win=1 after the rest, and reading it
    // fills win.
    EXPECT_EQ(ReadFile(path), expected + "[Registry]\r\nWin=1\r\n");
    EXPECT_EQ(ReadSettings(path, "/pf").settings.win, "1");
}

// Foreign sections and keys survive a read and a write in their places. Known keys are rewritten
// in their found line with the table's spelling, so "top=33" becomes "Top=33". Keys that were
// missing are added after the section's last line.
TEST(Settings, KeepsUnknownKeysAndSectionsInPlace) {
    TempDir dir;
    const std::string path = dir / kSettingsFileName;
    WriteFile(path,
              "[Extra]\r\nmine=1\r\n"
              "[position]\r\ntop=33\r\nColour=blue\r\n"
              "[Registry]\r\nWin=1\r\nOther=x\r\n");
    const SettingsRead read = ReadSettings(path, "/pf");
    EXPECT_EQ(read.settings.top, 33);
    EXPECT_EQ(read.settings.win, "1");
    WriteSettings(path, read.settings);
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("[Extra]\r\nmine=1\r\n[position]\r\nTop=33\r\nColour=blue\r\nLeft=1\r\n", 0),
              0u)
        << text;
    // The existing Registry section, with its foreign key, stays where it was, and Directories is
    // appended after it.
    EXPECT_NE(text.find("[Registry]\r\nWin=1\r\nOther=x\r\n[Directories]\r\n"), std::string::npos)
        << text;
}

// Each case has one bad value. The cases cover a non-number, an empty value, a fraction, hex, an
// int overflow, and encoded text that is malformed. Each gives exactly one error naming the key in
// quotes and the file path. The field keeps its default, and the Directories key after it is still
// read.
TEST(Settings, MalformedValuesAreErrorsThatKeepTheDefault) {
    struct Case {
        std::string line;
        std::string key;
    };
    const Case cases[] = {
        {"[Position]\r\nTI1=abc", "TI1"},
        {"[Position]\r\nTop=", "Top"},
        {"[Position]\r\nWidth=12.5", "Width"},
        {"[Position]\r\nSplitter3=0x10", "Splitter3"},
        {"[Position]\r\nHeight=99999999999", "Height"},
        {"[Settings]\r\nMail Notification=yes", "Mail Notification"},
        {"[Settings]\r\nPWD=12", "PWD"},
        {"[Settings]\r\nSMTP Account=1a", "SMTP Account"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir / kSettingsFileName;
        // The key after the bad one is still read.
        WriteFile(path, c.line + "\r\n[Directories]\r\nData Mirror Definition Files=/dd\r\n");
        const SettingsRead read = ReadSettings(path, "/pf");
        ASSERT_EQ(read.errors.size(), 1u) << c.line;
        EXPECT_NE(read.errors[0].find("\"" + c.key + "\""), std::string::npos) << read.errors[0];
        EXPECT_NE(read.errors[0].find(path), std::string::npos) << read.errors[0];
        Settings expected;
        expected.definitionFolder = "/dd";
        EXPECT_EQ(read.settings, expected) << c.line;
    }
}

// Numbers are checked only for being integers, not for range. An unknown timer mode 7, a day of -3
// and a notification flag of 2 pass without error. TI3a is the weekly day.
TEST(Settings, NumbersOutsideTheirMeaningAreStillNumbers) {
    TempDir dir;
    const std::string path = dir / kSettingsFileName;
    WriteFile(path, "[Position]\r\nTimerSet=7\r\nTI3a=-3\r\n[Settings]\r\nMail Notification=2\r\n");
    const SettingsRead read = ReadSettings(path, "/pf");
    EXPECT_TRUE(read.errors.empty());
    EXPECT_EQ(static_cast<int>(read.settings.timerMode), 7);
    EXPECT_EQ(read.settings.weeklyDay, -3);
    EXPECT_EQ(read.settings.mailNotification, 2);
}

TEST(Settings, WritingIntoAMissingFolderIsAnError) {
    TempDir dir;
    // A write into a folder that does not exist throws FileError.
    EXPECT_THROW(WriteSettings(dir / "missing/HVXCorvane.ini", Settings{}), platform::FileError);
}

}  // namespace
}  // namespace corvane::settings
