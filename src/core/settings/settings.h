#pragma once

#include <array>
#include <string>
#include <vector>

#include "scheduler/timing.h"

namespace corvane::settings {

// The settings file's name in the program folder.
inline constexpr char kSettingsFileName[] = "HVXCorvane.ini";

// Everything the settings file keeps, as plain values. The member initialisers are the
// first-start defaults, except `definitionFolder`, whose default is the program folder.
struct Settings {
    // [Position]
    int top = 1;
    int left = 1;
    int height = 600;
    int width = 800;
    int mainFormState = 0;  // 0 normal, any other number maximized
    // "Splitter1" .. "Splitter13": splitters[0] is "Splitter1". Each is the size of one pane.
    std::array<int, 13> splitters = {200, 200, 280, 300, 400, 400, 200,
                                     400, 200, 400, 400, 400, 200};
    // "TimerSet": a number outside the three modes is kept as read and selects no mode.
    scheduler::TimerMode timerMode = scheduler::TimerMode::Interval;
    int intervalMinutes = 60;  // "TI1"
    int dailyHour = 0;         // "TI2"
    int weeklyHour = 0;        // "TI3b"
    int weeklyDay = 0;         // "TI3a": 0 Monday .. 6 Sunday
    // [Directories]
    std::string definitionFolder;  // "Data Mirror Definition Files"
    // [Settings]
    int mailNotification = 0;  // 1 on, any other number off
    std::string mailAddress;   // "e-Mail Address"
    std::string smtpAccount;   // plain text; stored through EncodeSetting
    std::string smtpServer;
    std::string password;        // "PWD", plain text; stored through EncodeSetting
    std::string port = "25";     // text, not converted
    int smtpAuthentication = 0;  // 1 on, any other number off
    // Scheduled backups skip mass deletions ("Deletion Guard"): 0 off, any other number on.
    int deletionGuard = 1;
    // [Registry]
    std::string win = "0";  // "Win" as read: anything but "1" asks for the file-type registration
    // Set when the file-type registration succeeded during this run: only then is "Win"
    // written, as "1".
    bool registrationDone = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

struct SettingsRead {
    Settings settings;
    // One text per key that could not be read, naming the key and the file; that key keeps
    // its default.
    std::vector<std::string> errors;
};

// Reads every key in the order of the table. A missing file or key gives the default; a
// number key holding anything but a decimal integer, or a malformed encoded value, gives an
// error and the default; reading goes on with the next key. A file that exists but cannot be
// read gives one error and all defaults.
SettingsRead ReadSettings(const std::string& path, const std::string& programFolder);

// Writes every key in the order of the table ("Win" only when registrationDone), keeping the
// file's other keys, sections and lines. The file is replaced whole or not at all; a new file
// is readable by its owner alone (it holds the mail account), an existing one keeps its mode.
// Throws platform::FileError.
void WriteSettings(const std::string& path, const Settings& settings);

// Section and key of every key the program writes (without "Win"), in write order.
struct SettingsKey {
    const char* section;
    const char* key;
};
std::vector<SettingsKey> WrittenKeys();

}  // namespace corvane::settings
