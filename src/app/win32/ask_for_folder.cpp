#include <shlobj.h>
#include <shobjidl.h>

#include "app/win32/kept_items_window.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::app::win32 {

using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

std::optional<std::string> AskForFolder(HWND owner, const std::string& caption) {
  // The dialog is a COM object; the thread may already be in an apartment of its own.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  IFileOpenDialog* dialog = nullptr;
  HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog));
  std::optional<std::string> folder;
  if (SUCCEEDED(result)) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(Utf8ToWide(caption).c_str());
    // In the user's home folder, not the program's working folder.
    IShellItem* home = nullptr;
    if (SUCCEEDED(SHGetKnownFolderItem(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, IID_IShellItem,
                                       reinterpret_cast<void**>(&home)))) {
      dialog->SetFolder(home);
      home->Release();
    }
    result = dialog->Show(owner);
    IShellItem* item = nullptr;
    if (SUCCEEDED(result)) result = dialog->GetResult(&item);
    PWSTR path = nullptr;
    if (SUCCEEDED(result)) result = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (SUCCEEDED(result)) folder = WideToUtf8(path);
    if (path != nullptr) CoTaskMemFree(path);
    if (item != nullptr) item->Release();
    dialog->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  // A cancelled dialog is the user's answer; anything else is a failure to report.
  if (FAILED(result) && result != HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
    platform::windows::ThrowError(static_cast<DWORD>(result));
  }
  return folder;
}

}  // namespace dw::app::win32
