#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/sys_tray.h"
#include "drives/drive_arrival.h"
#include "drives/drive_list.h"
#include "drives/startup_options.h"
#include "scan/scan_services.h"
#include "shell/busy_work.h"
#include "shell/form1_services.h"
#include "shell/form1_tray_host.h"
#include "shell/form1_view.h"
#include "shell/tray_design.h"

namespace dw::shell {

// The balloon shown when the window first goes into the tray.
inline constexpr const char* kTrayBalloonText =
    "has been minimized to the system tray.\r\n"
    "Click on the blue 'Q' icon (Q for Quillane) to bring the software back.";

// The main window's behaviour: start-up, the commands, the drive events, the tray, the pointer.
// A front end forwards every event of its window to the handler of the same name.
class Form1 {
 public:
  Form1(Form1View view, Form1Services services);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Start-up. Afterwards the front end shows the window; when it was set minimised, showing it
  // raises Form_Resize, which sends it into the tray.
  void Form_Load();

  // Commands.
  void PushButton1_Click();  // "Clear Log History"
  void PushButton2_Click();  // "Start Scanning"
  void PushButton3_Click();  // "Refresh List"
  void Combo1_Click();
  void Combo1_Change();
  void Check1_Click();
  void Check3_Click();
  void Check8_Click();
  void SysInfo1_DeviceArrival(std::int32_t DeviceType, std::int32_t DeviceID,
                              const std::string& DeviceName, std::int32_t DeviceData);
  void SysInfo1_DeviceRemoveComplete(std::int32_t DeviceType, std::int32_t DeviceID,
                                     const std::string& DeviceName, std::int32_t DeviceData);

  // Window behaviour.
  void Form_Resize();
  void cSysTray1_MouseDblClick(std::int16_t Button, std::int32_t Id);
  void cSysTray1_MouseUp(std::int16_t Button, std::int32_t Id);
  void Form_QueryUnload();
  void Form_Unload();
  void Form_MouseMove();
  void Frame1_MouseMove();
  void Frame2_MouseMove();
  void Frame3_MouseMove();
  void ListView1_MouseMove();
  void PushButton1_MouseMove();
  void PushButton2_MouseMove();
  void PushButton3_MouseMove();

  // For the front ends: runs `handler`, named `name`, as raised by the window's event loop;
  // a failure it has no report for is reported under its name and the window goes on.
  void FromWindow(const std::string& name, const std::function<void()>& handler);

  void StartScanning(const std::string& root);
  void ApplySkin();
  void ShortenAppTitle();

  bool Loading() const { return loading_; }
  bool SentToTray() const { return sentToTray_; }
  const std::vector<std::string>& DriveRoots() const { return driveList_.DriveRoots(); }
  // The runner for every piece of file work the window starts (scans, Kept Items): while it
  // runs, the commands do nothing and drive events wait for the work and its scan to end.
  platform::LongWork& Work() { return work_; }
  bool Working() const { return work_.Running(); }
  desktop::cSysTray& cSysTray1() { return *tray_; }

 private:
  void PointerOver(platform::PointerShape shape);
  std::string RootAt(int position) const;
  bool OptionStoredOn(const char* key, const char* defaultValue);

  Form1View view_;
  Form1Services s_;
  BusyWork work_;
  scan::ScanServices scan_;
  std::string scanning_;  // the root a scan is looking at now; empty between scans
  // The title of boxes shown without one of their own.
  std::string appTitle_;
  bool loading_ = false;
  bool sentToTray_ = false;
  // True while the first minimise's balloon waits: a drive that arrives meanwhile is scanned once
  // the wait is over, so its questions never run inside the balloon's wait.
  bool inBalloon_ = false;
  drives::DriveList driveList_;
  drives::DriveArrival arrival_;
  drives::StartupOptions options_;
  Form1TrayHost trayHost_;
  StoredTrayDesign trayDesign_;
  std::unique_ptr<desktop::cSysTray> tray_;
};

}  // namespace dw::shell
