// The real Win32 main window with a settings store that cannot be written: a failure that a
// handler without a report of its own lets escape never unwinds through the window procedure; it
// is reported under the handler's name at line 0, and the window goes on.
#include <windows.h>
// After <windows.h>, whose types they use.
#include <commctrl.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include "app/win32/main_window.h"
#include "fakes/memory_file_system.h"
#include "scan/failure_report.h"
#include "shell/form1.h"
#include "shell/form1_fakes.h"

namespace dw::app::win32 {
namespace {

TEST(Win32WindowEdgeTest, HandlerFailuresAreReportedUnderTheirNamesAtLineZero) {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX),
                            ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&init);
  std::unique_ptr<MainWindow> window;
  try {
    window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr));
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window can be made here (no display): " << e.what();
  }
  fakes::MemoryFileSystem fs;
  shell::Form1Fakes outside;
  fs.AddDrive("C:");
  fs.AddFolder("C:\\App");
  outside.drives.Add("E", fakes::FakeDriveSource::Stick());
  shell::Form1 form(window->View(), outside.Services(fs));
  window->Attach(form);
  form.Form_Load();  // this test program carries no icons: start-up may report that
  const std::size_t before = outside.dialogs.Reports().size();
  outside.settings.writesFail = true;

  const HWND main = window->Handle();
  const auto click = [&](int id, int code) {
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, id)));
  };
  SendMessageW(GetDlgItem(main, 301), CB_SETCURSEL, 0, 0);
  click(301, CBN_SELCHANGE);  // the drive list
  click(201, BN_CLICKED);     // "Automatically scan ..."
  click(208, BN_CLICKED);     // "Start in system tray"
  click(203, BN_CLICKED);     // "Load this software on Windows startup"
  // A volume goes away while its drive cannot tell its name: the rebuild fails.
  outside.drives.Add("E", fakes::FakeDriveSource::Broken());
  DEV_BROADCAST_VOLUME volume{};
  volume.dbcv_size = sizeof volume;
  volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
  volume.dbcv_unitmask = 1 << 4;
  SendMessageW(main, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
  // The window handles a volume's change once the system's message has returned, from its queue.
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);

  auto reports = outside.dialogs.Reports();
  reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(before));
  ASSERT_EQ(reports.size(), 5u);
  const char* handlers[] = {"Combo1_Click", "Check1_Click", "Check8_Click", "Check3_Click",
                            "SysInfo1_DeviceRemoveComplete"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(reports[i].text, scan::FailureReportText("Permission denied", handlers[i], 0));
  }
  EXPECT_NE(reports[4].text.find("in Halvorine2021/08/31.Form1.SysInfo1_DeviceRemoveComplete at "
                                 "line 0\r\r"),
            std::string::npos)
      << reports[4].text;
  EXPECT_TRUE(IsWindow(main));
}

}  // namespace
}  // namespace dw::app::win32
