/*
 * Writes the HKEY_CLASSES_ROOT keys that map ".cvd" to a program id whose icon and open command
 * name the given program, then tells the shell that associations changed. Every key goes through
 * one helper that creates it when needed.
 */
#include <shlobj.h>

#include <stdexcept>

#include "platform/error.h"
#include "platform/registration.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

// Opens or creates HKEY_CLASSES_ROOT\key and writes its default value. False when the key
// cannot be opened or created; a value that cannot be written is an error.
bool WriteClassesRootDefault(const wchar_t* key, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminating null, as REG_SZ data expects.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(handle, nullptr, 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(handle);
    // The key is closed before the error is raised, so a throw leaves no handle open.
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("Failed to set data for HKEY_CLASSES_ROOT\\" + Narrow(key) + ": " +
                                 SystemErrorText(static_cast<int>(status)));
    return true;
}

}  // namespace

bool RegisterFileType(const std::string& programPath) {
    const std::wstring program = Wide(programPath);
    // Only this first write decides the result; the later keys are still written, and any that
    // cannot be opened is passed over. The command quotes the program and "%1" so that paths with
    // spaces stay one argument each.
    const bool registered = WriteClassesRootDefault(L".cvd", L"HVXCorvane.DefinitionFile");
    WriteClassesRootDefault(L"HVXCorvane.DefinitionFile", L"HVX Corvane File");
    WriteClassesRootDefault(L"HVXCorvane.DefinitionFile\\DefaultIcon", program);
    WriteClassesRootDefault(L"HVXCorvane.DefinitionFile\\Shell\\Open", L"&Open");
    WriteClassesRootDefault(L"HVXCorvane.DefinitionFile\\Shell\\Open\\Command",
                            L"\"" + program + L"\" \"%1\"");
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return registered;
}

bool FileTypeRegistrationOutdated(const std::string&) {
    return false;
}

}  // namespace corvane::platform
