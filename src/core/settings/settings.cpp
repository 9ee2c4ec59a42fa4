/*
 * Maps Settings members to keys of the settings file through one table, VisitKeys, used with three
 * visitors. Reader fills a Settings from an IniFile, Writer puts a Settings into one, and
 * KeyLister only records section and key names. Because all three walk the same table, read order,
 * write order and the listed keys stay in step. Reading collects one error text per bad key
 * instead of stopping. Writing loads the existing file first, so lines the table does not cover
 * are kept. "Win" is handled outside the table.
 */
#include "settings/settings.h"

#include "platform/error.h"
#include "settings/encoding.h"
#include "settings/inifile.h"
#include "text/integer.h"

namespace corvane::settings {
namespace {

// The one table of keys: section, key and the member it fills, in read and write order.
template <class S, class Visitor>
void VisitKeys(S& s, Visitor&& v) {
    // S is const Settings for Writer and KeyLister, so their overloads take values or const
    // references; Reader gets mutable members to fill.
    v.Number("Position", "Top", s.top);
    v.Number("Position", "Left", s.left);
    v.Number("Position", "Height", s.height);
    v.Number("Position", "Width", s.width);
    v.Number("Position", "MainFormState", s.mainFormState);
    static constexpr const char* kSplitters[] = {
        "Splitter1",  "Splitter2",  "Splitter3", "Splitter4", "Splitter5",
        "Splitter6",  "Splitter7",  "Splitter8", "Splitter9", "Splitter10",
        "Splitter11", "Splitter12", "Splitter13"};
    // kSplitters holds 13 names, as many as splitters has entries; index i pairs with "Splitter"
    // i+1.
    for (size_t i = 0; i < s.splitters.size(); ++i)
        v.Number("Position", kSplitters[i], s.splitters[i]);
    v.Number("Position", "TimerSet", s.timerMode);
    v.Number("Position", "TI1", s.intervalMinutes);
    v.Number("Position", "TI2", s.dailyHour);
    v.Number("Position", "TI3b", s.weeklyHour);
    v.Number("Position", "TI3a", s.weeklyDay);
    v.Text("Directories", "Data Mirror Definition Files", s.definitionFolder);
    v.Number("Settings", "Mail Notification", s.mailNotification);
    v.Text("Settings", "e-Mail Address", s.mailAddress);
    v.Encoded("Settings", "SMTP Account", s.smtpAccount);
    v.Text("Settings", "SMTP Server", s.smtpServer);
    v.Encoded("Settings", "PWD", s.password);
    v.Text("Settings", "Port", s.port);
    v.Number("Settings", "SMTP Authentication", s.smtpAuthentication);
    v.Number("Settings", "Deletion Guard", s.deletionGuard);
}

class Reader {
public:
    Reader(const IniFile& file, const std::string& path, std::vector<std::string>& errors)
        : m_file(file), m_path(path), m_errors(errors) {}

    void Number(const char* section, const char* key, int& field) {
        const auto value = m_file.Get(section, key);
        if (!value) return;
        // A missing key returns early and an unparsable one only records an error, so in both
        // cases the field keeps its prior value.
        if (const auto number = text::ParseInteger(*value))
            field = *number;
        else
            Error(key, "\"" + *value + "\" is not a valid integer value");
    }
    void Number(const char* section, const char* key, scheduler::TimerMode& field) {
        // The mode goes through int, so any integer read, even outside 0..2, is cast back
        // unchanged.
        int number = static_cast<int>(field);
        Number(section, key, number);
        field = static_cast<scheduler::TimerMode>(number);
    }

    void Text(const char* section, const char* key, std::string& field) {
        // Text keys cannot fail: any stored text is accepted as it is.
        if (const auto value = m_file.Get(section, key)) field = *value;
    }

    void Encoded(const char* section, const char* key, std::string& field) {
        const auto value = m_file.Get(section, key);
        if (!value) return;
        try {
            // DecodeSetting throws before the assignment, so a malformed value leaves the field as
            // it was.
            field = DecodeSetting(*value);
        } catch (const MalformedValue& e) {
            Error(key, std::string("malformed encoded value: ") + e.what());
        }
    }

private:
    void Error(const char* key, const std::string& what) {
        // Example: a bad "TI1" gives "<path>: key \"TI1\": \"abc\" is not a valid integer value".
        m_errors.push_back(m_path + ": key \"" + key + "\": " + what);
    }

    const IniFile& m_file;
    const std::string& m_path;
    std::vector<std::string>& m_errors;
};

class Writer {
public:
    explicit Writer(IniFile& file) : m_file(file) {}
    void Number(const char* section, const char* key, int value) {
        // Negative numbers are written with their sign, e.g. -1 as "-1", which ParseInteger reads
        // back when it accepts a sign.
        m_file.Set(section, key, std::to_string(value));
    }
    void Number(const char* section, const char* key, scheduler::TimerMode value) {
        Number(section, key, static_cast<int>(value));
    }
    void Text(const char* section, const char* key, const std::string& value) {
        m_file.Set(section, key, value);
    }
    void Encoded(const char* section, const char* key, const std::string& value) {
        // The encoded form holds digits only, so StoredValue never needs to quote it.
        m_file.Set(section, key, EncodeSetting(value));
    }

private:
    IniFile& m_file;
};

struct KeyLister {
    std::vector<SettingsKey> keys;
    void Number(const char* s, const char* k, int) { keys.push_back({s, k}); }
    void Number(const char* s, const char* k, scheduler::TimerMode) { keys.push_back({s, k}); }
    void Text(const char* s, const char* k, const std::string&) { keys.push_back({s, k}); }
    void Encoded(const char* s, const char* k, const std::string&) { keys.push_back({s, k}); }
};

}  // namespace

SettingsRead ReadSettings(const std::string& path, const std::string& programFolder) {
    SettingsRead result;
    // Set before loading, so even a failed load returns the program folder as the definition
    // folder.
    result.settings.definitionFolder = programFolder;
    IniFile file;
    try {
        file = IniFile::Load(path);
    } catch (const platform::FileError& e) {
        result.errors.push_back(e.what());
        // A read failure returns at once: one error and all defaults.
        return result;
    }
    Reader reader(file, path, result.errors);
    VisitKeys(result.settings, reader);
    // Read outside the table, so WrittenKeys leaves "Win" out.
    reader.Text("Registry", "Win", result.settings.win);
    return result;
}

void WriteSettings(const std::string& path, const Settings& settings) {
    // Loading first keeps the file's other lines; a FileError here leaves the call before anything
    // is written.
    IniFile file = IniFile::Load(path);
    Writer writer(file);
    VisitKeys(settings, writer);
    // "Win" is never written as "0"; without a registration the file's existing value stays.
    if (settings.registrationDone) file.Set("Registry", "Win", "1");
    // The file holds the mail account's name and password (encoded, not encrypted).
    file.Save(path, platform::NewFileAccess::OwnerOnly);
}

std::vector<SettingsKey> WrittenKeys() {
    // The default values only supply references for the visit; KeyLister ignores them.
    const Settings settings;
    KeyLister lister;
    VisitKeys(settings, lister);
    return lister.keys;
}

}  // namespace corvane::settings
