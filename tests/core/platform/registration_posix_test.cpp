#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "platform/registration.h"
#include "support/tempdir.h"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

// Points XDG_DATA_HOME and HOME somewhere else while it lives.
class Environment {
public:
    // XDG_DATA_DIRS names `dataDirs` (by default a folder that does not exist, so that a
    // Corvane installed on this machine plays no part).
    Environment(const std::string& home, const char* dataHome,
                const std::string& dataDirs = "/nonexistent/share") {
        Save("HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_DATA_DIRS");
        Save("PATH");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        if (dataHome)
            setenv("XDG_DATA_HOME", dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    ~Environment() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    void Save(const char* name) {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// An executable file (a shell script) at `path`.
void MakeProgram(const std::string& path) {
    test::WriteFile(path, "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

bool ToolExists(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ExecLine(const std::string& desktopFile) {
    const std::string text = test::ReadFile(desktopFile);
    const size_t at = text.find("\nExec=");
    if (at == std::string::npos) return {};
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(Registration, WritesTheTypeTheEntryAndTheIcons) {
    test::TempDir dir;
    const std::string data = dir / "data";
    Environment environment(dir / "home", data.c_str());

    ASSERT_TRUE(RegisterFileType("/opt/corvane/bin/corvane"));
    const std::string mime = test::ReadFile(data + "/mime/packages/corvane.xml");
    EXPECT_NE(mime.find("type=\"application/x-corvane-definition\""), std::string::npos);
    EXPECT_NE(mime.find("pattern=\"*.cvd\""), std::string::npos);
    const std::string entry = data + "/applications/corvane.desktop";
    EXPECT_EQ(ExecLine(entry), "Exec=\"/opt/corvane/bin/corvane\" %f");
    EXPECT_NE(test::ReadFile(entry).find("MimeType=application/x-corvane-definition;"),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(data + "/icons/hicolor/scalable/apps/corvane.svg"));
    EXPECT_TRUE(fs::is_regular_file(
        data + "/icons/hicolor/scalable/mimetypes/application-x-corvane-definition.svg"));
    // Nothing lands beside it in the home folder.
    EXPECT_FALSE(fs::exists(dir / "home"));

    if (ToolExists("desktop-file-validate")) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
    }
    if (ToolExists("update-mime-database")) {
        // The database was rebuilt: the glob is known to it.
        EXPECT_NE(
            test::ReadFile(data + "/mime/globs2").find("application/x-corvane-definition:*.cvd"),
            std::string::npos);
    }
    if (ToolExists("update-desktop-database")) {
        EXPECT_NE(test::ReadFile(data + "/applications/mimeinfo.cache")
                      .find("application/x-corvane-definition=corvane.desktop;"),
                  std::string::npos);
    }
}

TEST(Registration, WithoutXdgDataHomeTheHomeFolderIsUsed) {
    test::TempDir dir;
    for (const char* dataHome : {static_cast<const char*>(nullptr), "relative/data"}) {
        Environment environment(dir.path(), dataHome);
        ASSERT_TRUE(RegisterFileType("/usr/bin/corvane"));
        EXPECT_TRUE(fs::is_regular_file(dir / ".local/share/applications/corvane.desktop"));
        EXPECT_TRUE(fs::is_regular_file(dir / ".local/share/mime/packages/corvane.xml"));
        fs::remove_all(dir / ".local");
    }
}

TEST(Registration, AFolderThatCannotBeWrittenIsNoSuccess) {
    test::TempDir dir;
    // A file where the data folder should be: nothing can go below it, not even for root.
    const std::string blocked = dir / "blocked";
    test::WriteFile(blocked, "x");
    Environment environment(dir / "home", blocked.c_str());
    EXPECT_FALSE(RegisterFileType("/usr/bin/corvane"));
    EXPECT_FALSE(fs::exists(dir / "home"));
}

// The Exec line must hand the file to the program whatever its path holds. The desktop's own
// launcher (gio) starts a script at an awkward path, which records what it was given.
TEST(Registration, TheDesktopStartsTheProgramWithTheFilePath) {
    if (!ToolExists("gio")) GTEST_SKIP() << "gio is not installed";
    test::TempDir dir;
    const std::string data = dir / "data";
    Environment environment(dir / "home", data.c_str());
    // (No "%" in it: GLib looks for the program before it undoes the doubled "%".)
    const std::string folder = dir / "my prog $HOME \"q\" `x` back\\slash";
    fs::create_directories(folder);
    const std::string program = folder + "/corvane's";
    const std::string record = dir / "arguments";
    test::WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                 record + ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    ASSERT_TRUE(RegisterFileType(program));

    const std::string document = dir / "a task 50%.cvd";
    test::WriteFile(document, "t\r\n0\r\n");
    const std::string command =
        "gio launch '" + data + "/applications/corvane.desktop' '" + document + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The launcher does not wait for the program.
    for (int i = 0; i < 200 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::ReadFile(record), document + "\n");
}

// A start from a build folder wrote the user's entry; the program file moved or another one
// started: the mark in the settings must not keep the entry pointing at the old file.
TEST(Registration, AnEntryForAnotherOrAMissingProgramIsOutdated) {
    test::TempDir dir;
    const std::string data = dir / "data";
    Environment environment(dir / "home", data.c_str());
    const std::string first = dir / "build one/corvane";
    const std::string second = dir / "build two/corvane";
    MakeProgram(first);
    MakeProgram(second);
    EXPECT_FALSE(FileTypeRegistrationOutdated(first));  // no entry: nothing to mend

    ASSERT_TRUE(RegisterFileType(first));
    EXPECT_FALSE(FileTypeRegistrationOutdated(first));
    // A link to the same file is the same program.
    fs::create_symlink(first, dir / "link");
    EXPECT_FALSE(FileTypeRegistrationOutdated(dir / "link"));
    EXPECT_TRUE(FileTypeRegistrationOutdated(second));
    fs::remove_all(dir / "build one");
    EXPECT_TRUE(FileTypeRegistrationOutdated(second));

    ASSERT_TRUE(RegisterFileType(second));
    EXPECT_EQ(ExecLine(data + "/applications/corvane.desktop"), "Exec=\"" + second + "\" %f");
    EXPECT_FALSE(FileTypeRegistrationOutdated(second));
}

// An installed Corvane has its own entry in a system folder; a user's entry of the same name
// would hide it (and point into a build folder that may be gone).
TEST(Registration, AnInstalledProgramWithItsOwnEntryKeepsNoUserEntry) {
    test::TempDir dir;
    const std::string data = dir / "data";
    const std::string system = dir / "usr/share";
    const std::string installed = dir / "usr/bin/corvane";
    const std::string build = dir / "build/corvane";
    MakeProgram(installed);
    MakeProgram(build);
    Environment environment(dir / "home", data.c_str(), "/nonexistent:" + system + "/");
    setenv("PATH", (dir / "usr/bin").c_str(), 1);
    const std::string userEntry = data + "/applications/corvane.desktop";

    struct Case {
        const char* exec;  // the installed entry's Exec line
    };
    for (const Case c : {Case{"Exec=corvane %f"}, Case{"Exec=\"INSTALLED\" %f"}}) {
        // An earlier start from the build folder wrote the user's entry.
        ASSERT_TRUE(RegisterFileType(build));
        std::string exec = c.exec;
        if (const size_t at = exec.find("INSTALLED"); at != std::string::npos)
            exec.replace(at, 9, installed);
        test::WriteFile(system + "/applications/corvane.desktop",
                        "[Desktop Entry]\nType=Application\nName=Corvane\n" + exec + "\n");

        EXPECT_TRUE(FileTypeRegistrationOutdated(installed)) << c.exec;
        EXPECT_TRUE(RegisterFileType(installed)) << c.exec;
        EXPECT_FALSE(fs::exists(userEntry)) << c.exec;
        EXPECT_FALSE(FileTypeRegistrationOutdated(installed)) << c.exec;
        // The build folder's program is not the installed one: it still gets its entry.
        EXPECT_TRUE(RegisterFileType(build));
        EXPECT_EQ(ExecLine(userEntry), "Exec=\"" + build + "\" %f");
        fs::remove(userEntry);
    }

    // An entry the user wrote is left alone.
    test::WriteFile(userEntry, "[Desktop Entry]\nType=Application\nName=My own\nExec=/x %f\n");
    EXPECT_FALSE(FileTypeRegistrationOutdated(installed));
    EXPECT_TRUE(RegisterFileType(installed));
    EXPECT_NE(test::ReadFile(userEntry).find("Name=My own"), std::string::npos);
}

}  // namespace
}  // namespace corvane::platform
