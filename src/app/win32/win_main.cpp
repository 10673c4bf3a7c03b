/*
 * Starts the program and holds it together: it claims the session, builds the windows, platform
 * services and kept item stores as locals of one function, hands them to the form, and runs the
 * message loop until the program quits. Later objects are given references or pointers to earlier
 * ones, and locals are destroyed in reverse, so the order of declaration is also the order of
 * lifetime. The kept items menus are hooked up before the form loads and the window is shown.
 */
#include <windows.h>
// After <windows.h>, whose types it uses.
#include <commctrl.h>

#include <memory>
#include <string>

#include "app/win32/kept_items_menus.h"
#include "app/win32/kept_items_window.h"
#include "app/win32/main_window.h"
#include "app/win32/message_pump.h"
#include "app/win32/resource_ids.h"
#include "app/win32/review_window.h"
#include "app/win32/single_instance.h"
#include "app/win32/win32_dialogs.h"
#include "app/win32/win32_long_work.h"
#include "app/win32/win32_services.h"
#include "computer/all_kept_items.h"
#include "computer/check_command.h"
#include "dw/build_config.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/platform_error.h"
#include "platform/windows/application_paths.h"
#include "platform/windows/shell_url_opener.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/windows_clock.h"
#include "platform/windows/windows_computer_system.h"
#include "platform/windows/windows_drive_source.h"
#include "platform/windows/windows_file_system.h"
#include "platform/windows/windows_host_files.h"
#include "platform/windows/windows_kept_places.h"
#include "platform/windows/windows_notify_shell.h"
#include "platform/windows/windows_registry.h"
#include "platform/windows/windows_settings_store.h"
#include "platform/windows/windows_sha256.h"
#include "platform/windows/windows_window_procedures.h"
#include "scan/paths.h"
#include "shell/form1.h"

namespace {

namespace win = dw::platform::windows;
namespace app = dw::app::win32;

// Loads the icon at the system's small icon size, used for both width and height. Gives null when
// the icon cannot be loaded, so a picture never carries a zero handle.
dw::desktop::PictureRef TrayPicture(HINSTANCE instance) {
  const int size = GetSystemMetrics(SM_CXSMICON);
  auto* icon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(app::kTrayIconId), IMAGE_ICON, size, size, 0));
  if (icon == nullptr) return nullptr;
  // Icon handles carry 32 significant bits on 64-bit Windows as well.
  return std::make_shared<const dw::desktop::Picture>(
      dw::desktop::Picture{dw::desktop::PictureType::kIcon,
                           static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon))});
}

// Returns the process's exit code: 0 when a running copy took over, 1 when the handover failed,
// else the code the message loop ended with. The session is claimed before anything is created, so
// a second copy builds no window.
int Run(HINSTANCE instance) {
  // One copy per user session: a later start brings the running copy's window forward.
  if (!app::ClaimSession()) return app::HandOverToRunningCopy(app::kMainWindowClass) ? 0 : 1;

  // Registers the list view class before the windows are built, as creating a list view fails
  // while its class is unknown.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  HWND trayWindow = app::CreateTrayWindow(instance);
  app::MainWindow window(instance);
  app::MessagePump pump(window.Handle());
  // The title is asked for through the callback at each use, since it can change after this line.
  // The callback refers to window, which is declared earlier and so outlives dialogs.
  app::Win32Dialogs dialogs(window.Handle(),
                            [&window] { return window.Window().ApplicationTitle(); });

  win::WindowsFileSystem fs;
  win::WindowsClock clock;
  win::WindowsSettingsStore settings;
  win::WindowsDriveSource drives;
  win::WindowsRegistry registry;
  app::Win32ApplicationInfo appInfo;
  app::ClockSeededRandom random;
  win::ShellUrlOpener urlOpener;
  app::PlainSkin skin;
  win::WindowsNotifyShell notifyShell;
  win::WindowsWindowProcedures procedures;
  const std::string folder = win::ApplicationFolder();
  win::WindowsHostFiles hostFiles;
  win::WindowsSha256 sha256;
  win::WindowsSha256 scanDigest;
  win::WindowsDrivePlaces places;
  // driveKept and keeper are built from the same services and folder, so what the keeper puts away
  // is what the list reads back.
  const dw::keep::StoreServices keptStore{hostFiles, sha256, places, win::KeptStoreFolder(), {}};
  dw::keep::KeptStore driveKept(keptStore);
  // The computer check's kept items stand beside the drives' in Kept Items.
  win::WindowsComputerSystem computer;
  dw::computer::ComputerKept computerKept(hostFiles, sha256, win::KeptStoreFolder());
  dw::computer::AllKeptItems kept(driveKept, computerKept, computer);
  dw::keep::Keeper keeper(keptStore);
  app::Win32LongWork longWork(instance);
  app::Win32WormReview review(instance, window.Handle(),
                              [&window] { return window.Window().ApplicationTitle(); });

  // Designated initializers must follow the order of the struct's members, so a new service goes
  // in at its member's place. The last four are addresses of locals, valid while Run lasts.
  dw::shell::Form1 form(window.View(),
                        dw::shell::Form1Services{
                            .fs = fs,
                            .dialogs = dialogs,
                            .clock = clock,
                            .settings = settings,
                            .drives = drives,
                            .registry = registry,
                            .app = appInfo,
                            .pump = pump,
                            .random = random,
                            .urlOpener = urlOpener,
                            .skin = skin,
                            .notifyShell = notifyShell,
                            .windowProcedures = procedures,
                            .trayWindow = reinterpret_cast<dw::platform::WindowHandle>(trayWindow),
                            .trayPicture = TrayPicture(instance),
                            .appFolder = folder,
                            .scanLogPath = dw::scan::JoinPath(folder, "scan.log"),
                            .siteUrl = dw::config::kSiteUrl,
                            .notificationAreaAvailable = true,
                            .trayRestoresOnClick = false,
                            .keeper = &keeper,
                            .work = &longWork,
                            .review = &review,
                            .digest = &scanDigest});
  window.Attach(form);

  app::KeptItemsWindow keptItems(instance);
  keptItems.SetStore(&kept);
  // Restoring and forgetting count as the window's work: no scan starts meanwhile.
  keptItems.SetWork(&form.Work());
  // Before start-up puts the icon in the tray, so the tray hook sits in front of the menus.
  keptItems.SetClock(clock);
  app::KeptItemsMenus keptMenus(
      trayWindow, window.HistoryList(), keptItems,
      [&form, &window] {
        // Opening goes through the form's own double-click handler, so the menu and the tray icon
        // bring the window back the same way.
        form.cSysTray1_MouseDblClick(1, 0);
        SetForegroundWindow(window.Handle());
      },
      // As the close box: the icon leaves the tray and the program ends.
      [&window] { PostMessageW(window.Handle(), WM_CLOSE, 0, 0); });

  // The check cleans into computerKept, which kept also reads, so cleaned items turn up in Kept
  // Items.
  keptMenus.SetComputerCheck([&] {
    dw::computer::RunCheckCommand(computer, computerKept, hostFiles, win::KeptStoreFolder(), review,
                                  dialogs);
  });

  form.Form_Load();
  window.ShowAfterLoad();

  // GetMessageW gives 0 for WM_QUIT and -1 on an error; testing for more than 0 ends the loop on
  // both.
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) pump.Dispatch(message);
  // The code given to PostQuitMessage. Win32LongWork posts a quit it meets again with the same
  // code, so the code survives a long run.
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    return Run(instance);
  } catch (const dw::platform::PlatformError& e) {
    // Only the window's own creation gets here; everything later reports through the window.
    MessageBoxW(nullptr, win::Utf8ToWide(e.what()).c_str(), L"Application Error",
                MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
}
