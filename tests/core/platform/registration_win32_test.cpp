// The file-type registration in the registry. HKEY_CLASSES_ROOT is redirected to a scratch key
// of the current user, so that running the suite on Windows leaves the real associations alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/registration.h"
#include "platform/utf.h"

namespace corvane::platform {
namespace {

class Registration : public ::testing::Test {
protected:
    void Redirect(DWORD options = REG_OPTION_NON_VOLATILE) {
        // The shared parent is made lasting first: created on the way to a volatile scratch key
        // it would be volatile too, and a lasting scratch key of another test process could
        // then not be made below it.
        HKEY parent = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\CorvaneTests", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(parent);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_scratch.c_str(), 0, nullptr, options,
                                  KEY_ALL_ACCESS, nullptr, &m_root, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, m_root), ERROR_SUCCESS);
    }
    void TearDown() override {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (m_root) RegCloseKey(m_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_scratch.c_str());
    }
    // The default value of scratch\key, or "<missing>".
    std::wstring DefaultValue(const std::wstring& key) const {
        wchar_t buffer[512] = {};
        DWORD size = sizeof buffer;
        const std::wstring full = m_scratch + L"\\" + key;
        DWORD type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, full.c_str(), nullptr, RRF_RT_ANY, &type, buffer,
                         &size) != ERROR_SUCCESS)
            return L"<missing>";
        return type == REG_SZ ? std::wstring(buffer) : L"<not a string>";
    }

    // One scratch key per process: the tests may run side by side.
    const std::wstring m_scratch =
        L"Software\\CorvaneTests\\ClassesRoot" + std::to_wstring(GetCurrentProcessId());
    HKEY m_root = nullptr;
};

TEST_F(Registration, WritesTheFiveKeys) {
    Redirect();
    const std::string program = "C:\\Program Files\\Corvane \xC3\xA9\\corvane.exe";
    EXPECT_TRUE(RegisterFileType(program));
    const std::u16string wide = Utf8ToUtf16(program);
    const std::wstring path(wide.begin(), wide.end());
    EXPECT_EQ(DefaultValue(L".cvd"), L"HVXCorvane.DefinitionFile");
    EXPECT_EQ(DefaultValue(L"HVXCorvane.DefinitionFile"), L"HVX Corvane File");
    EXPECT_EQ(DefaultValue(L"HVXCorvane.DefinitionFile\\DefaultIcon"), path);
    EXPECT_EQ(DefaultValue(L"HVXCorvane.DefinitionFile\\Shell\\Open"), L"&Open");
    EXPECT_EQ(DefaultValue(L"HVXCorvane.DefinitionFile\\Shell\\Open\\Command"),
              L"\"" + path + L"\" \"%1\"");

    // A second registration from another folder writes that folder's path.
    EXPECT_TRUE(RegisterFileType("D:\\Tools\\corvane.exe"));
    EXPECT_EQ(DefaultValue(L"HVXCorvane.DefinitionFile\\Shell\\Open\\Command"),
              L"\"D:\\Tools\\corvane.exe\" \"%1\"");
}

// A key below a volatile key cannot be created as a lasting one: a stand-in for a user
// without the right to write HKEY_CLASSES_ROOT that works on Wine too, which does not check
// a parent key's access when a sub-key is created.
TEST_F(Registration, KeysThatCannotBeCreatedAreSkippedWithoutAnError) {
    Redirect(REG_OPTION_VOLATILE);
    bool registered = true;
    EXPECT_NO_THROW(registered = RegisterFileType("C:\\corvane.exe"));
    EXPECT_FALSE(registered);
    EXPECT_EQ(DefaultValue(L".cvd"), L"<missing>");
    EXPECT_EQ(DefaultValue(L"HVXCorvane.DefinitionFile"), L"<missing>");
}

}  // namespace
}  // namespace corvane::platform
