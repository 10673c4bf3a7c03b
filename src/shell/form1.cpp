#include "shell/form1.h"

#include "desktop/startup_entry.h"
#include "drives/settings_keys.h"
#include "platform/platform_error.h"
#include "scan/drive_scan.h"
#include "scan/failure_report.h"
#include "scan/file_queries.h"
#include "scan/paths.h"
#include "scan/scan_history.h"
#include "scan/scan_notes.h"
#include "scan/texts/product.h"
#include "shell/app_title.h"
#include "shell/skin.h"
#include "shell/window_edge.h"

namespace dw::shell {

namespace {
constexpr int kSiteDrawHit = 7;
constexpr std::int32_t kBalloonSeconds = 5;
}  // namespace

Form1::Form1(Form1View view, Form1Services services)
    : view_(view),
      s_(std::move(services)),
      work_(s_.work),
      scan_{s_.fs,     s_.dialogs,
            s_.clock,  s_.scanLogPath,
            s_.keeper, &work_,
            s_.review, [](std::size_t copies) { return scan::KeptCopiesNote(copies); },
            &s_.drives},
      appTitle_(kProductTitle),
      driveList_(s_.drives, view_.combo1, view_.pointer, s_.settings, s_.dialogs),
      arrival_(driveList_, view_.check1, view_.caption, view_.pointer, s_.pump, s_.settings,
               s_.dialogs, [this](const std::string& root) { StartScanning(root); }),
      options_(view_.check3, view_.check8, s_.settings, s_.dialogs,
               {[this] { return loading_; }, [this] { desktop::AddToStartup(s_.registry, s_.app); },
                [this] { desktop::RemoveFromStartup(s_.registry, s_.app); }}),
      trayHost_(
          s_.pump, s_.clock,
          [this](std::int16_t button, std::int32_t id) { cSysTray1_MouseDblClick(button, id); },
          [this](std::int16_t button, std::int32_t id) { cSysTray1_MouseUp(button, id); }),
      trayDesign_(s_.trayPicture) {
  scan_.digest = s_.digest;
  // The tray control is created with the window and loads its stored design right away.
  tray_ = std::make_unique<desktop::cSysTray>(trayHost_, s_.trayShell);
  tray_->ReadProperties(trayDesign_);
}

Form1::~Form1() = default;

// ---- Start-up ----

void Form1::Form_Load() {
  scan::StepRunner steps(s_.dialogs, "Form_Load");
  steps.Run(100, [&] { loading_ = true; });
  steps.Run(102, [&] { ApplySkin(); });
  steps.Run(106, [&] { view_.caption.SetCaption(kProductTitle); });
  steps.Run(106, [&] { view_.window.SetApplicationIcon(); });
  steps.Run(106, [&] { ShortenAppTitle(); });
  const std::string cursorFile = scan::JoinPath(s_.appFolder, "HAND-M.CUR");
  if (steps.Test(108, [&] { return scan::PathExists(s_.fs, cursorFile); })) {
    steps.Run(110, [&] { view_.window.LoadCustomPointer(cursorFile); });
  }
  // A build that names no site makes no draw.
  if (!s_.siteUrl.empty()) {
    steps.Run(112, [&] {
      s_.random.SeedFromClock();
      const int draw = static_cast<int>(s_.random.NextFraction() * 100) + 1;
      // The site is opened as an address, never through a command line.
      if (draw == kSiteDrawHit) s_.urlOpener.Open(s_.siteUrl);
    });
  }
  steps.Run(130, [&] { tray_->SetText(kProductTitle); });
  steps.Run(132, [&] { tray_->SetInTray(true); });
  steps.Run(134, [&] { driveList_.FillDriveList(); });
  // Setting a box raises its click handler, which stores the value back (Check3's waits for the
  // end of start-up).
  steps.Run(136, [&] {
    view_.check3.SetChecked(OptionStoredOn(drives::kKeyWindowsStartup, drives::kOff));
  });
  steps.Run(138,
            [&] { view_.check8.SetChecked(OptionStoredOn(drives::kKeyMinimized, drives::kOff)); });
  steps.Run(140,
            [&] { view_.check1.SetChecked(OptionStoredOn(drives::kKeyInserted, drives::kOn)); });
  if (steps.Test(142, [&] { return view_.check8.Checked(); })) {
    steps.Run(144, [&] { view_.window.SetState(platform::WindowState::kMinimized); });
  }
  scan::LoadScanHistory(scan_, view_.listView1, steps);
  // A remembered drive that is gone, or none remembered, leaves a single stick selected: the
  // stick still there is the one to scan.
  steps.Run(162, [&] {
    driveList_.SelectDrive(s_.settings.Read(drives::kSettingsApplication, drives::kSettingsSection,
                                            drives::kKeyFlashDrive, ""));
  });
  steps.Run(164, [&] { loading_ = false; });
}

bool Form1::OptionStoredOn(const char* key, const char* defaultValue) {
  return s_.settings.Read(drives::kSettingsApplication, drives::kSettingsSection, key,
                          defaultValue) == drives::kOn;
}

void Form1::ApplySkin() {
  const auto frame = [](platform::FrameControl& f) {
    return [&f](platform::BackColor c) { f.SetBackColor(c); };
  };
  const auto check = [](platform::CheckBoxControl& b) {
    return [&b](platform::BackColor c) { b.SetBackColor(c); };
  };
  // In the window's control order.
  shell::ApplySkin(s_.fs, s_.appFolder, view_.window,
                   {frame(view_.frame2), check(view_.check1), frame(view_.frame1),
                    frame(view_.frame3), check(view_.check3), check(view_.check8)},
                   s_.skin);
}

void Form1::ShortenAppTitle() {
  appTitle_ = ShortenedTitle(kProductTitle);
  view_.window.SetApplicationTitle(appTitle_);
}

// ---- Commands ----

void Form1::StartScanning(const std::string& root) {
  work_.Hold();
  scanning_ = root;
  scan::StartScanning(scan_, view_.caption, view_.listView1, root);  // never throws
  scanning_.clear();
  // What the terminal says after such a scan, said once in the window too.
  if (!scan::TrimBlanks(root).empty() && scan::IsFolder(s_.fs, root) &&
      !s_.fs.AttributesReadable(root)) {
    s_.dialogs.ShowMessage("", scan::kAttributesUnreadNote);
  }
  work_.Release();
}

std::string Form1::RootAt(int position) const {
  const auto& roots = driveList_.DriveRoots();
  if (position < 0 || static_cast<std::size_t>(position) >= roots.size()) {
    throw platform::PlatformError("Subscript out of range");
  }
  return roots[static_cast<std::size_t>(position)];
}

// While file work runs the front ends drop the user's clicks; a click that still gets through
// (one queued before the work began) starts nothing: a second scan would act on the drive the
// running work holds.
void Form1::PushButton2_Click() {
  if (work_.Running()) return;
  scan::StepRunner steps(s_.dialogs, "PushButton2_Click");
  int selection = -1;
  steps.Run(100, [&] { selection = view_.combo1.ListIndex(); });
  if (selection == -1) {
    steps.Run(
        102, [&] { s_.dialogs.ShowMessage(appTitle_, "You forgot to select USB drive to scan."); });
    return;
  }
  steps.Run(104, [&] {
    view_.caption.SetCaption("Scanning..." + s_.drives.NameForPeople(RootAt(selection)));
  });
  steps.Run(106, [&] { s_.pump.ProcessPendingEvents(); });
  // The selection is read again: a change handled just above decides the drive.
  steps.Run(108, [&] { StartScanning(RootAt(view_.combo1.ListIndex())); });
  steps.Run(110, [&] { view_.caption.SetCaption(kProductTitle); });
}

void Form1::PushButton1_Click() {
  if (work_.Running()) return;
  scan::ClearLogHistory(scan_, view_.listView1);
}
void Form1::PushButton3_Click() {
  if (work_.Running()) return;
  driveList_.PushButton3_Click();
}
void Form1::Combo1_Click() {
  driveList_.Combo1_Click();
}
void Form1::Combo1_Change() {
  driveList_.Combo1_Change();
}
void Form1::Check1_Click() {
  arrival_.Check1_Click();
}
void Form1::Check3_Click() {
  options_.Check3_Click();
}
void Form1::Check8_Click() {
  options_.Check8_Click();
}

void Form1::SysInfo1_DeviceArrival(std::int32_t DeviceType, std::int32_t DeviceID,
                                   const std::string& DeviceName, std::int32_t DeviceData) {
  // A drive that arrives during file work is handled once the work, and the scan it belongs
  // to, have ended: it is still scanned, after the one in progress.
  if (work_.Running() || inBalloon_) {
    work_.Defer([this, DeviceType, DeviceID, DeviceName, DeviceData] {
      arrival_.SysInfo1_DeviceArrival(DeviceType, DeviceID, DeviceName, DeviceData);
    });
    return;
  }
  arrival_.SysInfo1_DeviceArrival(DeviceType, DeviceID, DeviceName, DeviceData);
}

void Form1::SysInfo1_DeviceRemoveComplete(std::int32_t DeviceType, std::int32_t DeviceID,
                                          const std::string& DeviceName, std::int32_t DeviceData) {
  // A question about a drive that went away can no longer act: it closes by itself, and the
  // scan, finding its drive gone, ends and says so.
  if (!scanning_.empty() && !scan::IsFolder(s_.fs, scanning_)) {
    s_.dialogs.CloseQuestion();
    if (s_.review != nullptr) s_.review->Close();
  }
  // The drive list is not refilled under running work; it is, in order, afterwards.
  if (work_.Running()) {
    work_.Defer([this, DeviceType, DeviceID, DeviceName, DeviceData] {
      arrival_.SysInfo1_DeviceRemoveComplete(DeviceType, DeviceID, DeviceName, DeviceData);
    });
    return;
  }
  arrival_.SysInfo1_DeviceRemoveComplete(DeviceType, DeviceID, DeviceName, DeviceData);
}

void Form1::FromWindow(const std::string& name, const std::function<void()>& handler) {
  RunAtWindowEdge(s_.dialogs, name, handler);
}

// ---- Window behaviour ----

void Form1::Form_Resize() {
  if (view_.window.State() != platform::WindowState::kMinimized) return;
  if (sentToTray_) return;
  if (!s_.notificationAreaAvailable) {
    // Nothing could bring a hidden window back: it stays on the taskbar.
    sentToTray_ = true;
    return;
  }
  view_.window.SetVisible(false);
  view_.window.SetState(platform::WindowState::kNormal);
  sentToTray_ = true;
  // Held, so that a drive arriving during the wait is scanned when it ends, not inside it.
  inBalloon_ = true;
  work_.Hold();
  try {
    tray_->ShowBalloon(kTrayBalloonText, kProductTitle, kBalloonSeconds, true);
  } catch (...) {
    inBalloon_ = false;
    work_.Release();
    throw;
  }
  inBalloon_ = false;
  work_.Release();
}

void Form1::cSysTray1_MouseDblClick(std::int16_t Button, std::int32_t /*Id*/) {
  if (Button == 1 && view_.window.State() == platform::WindowState::kMinimized) {
    view_.window.SetState(platform::WindowState::kNormal);
    view_.window.SetVisible(true);
  }
}

void Form1::cSysTray1_MouseUp(std::int16_t Button, std::int32_t Id) {
  // Where the tray never reports a double-click, the click is the gesture that restores.
  if (s_.trayRestoresOnClick) cSysTray1_MouseDblClick(Button, Id);
}

void Form1::Form_QueryUnload() {
  scan::StepRunner steps(s_.dialogs, "Form_QueryUnload");
  steps.Run(100, [&] { tray_->SetInTray(false); });
  steps.Run(102, [&] { s_.pump.ProcessPendingEvents(); });
}

void Form1::Form_Unload() {
  view_.window.EndProgram();
}

void Form1::PointerOver(platform::PointerShape shape) {
  // Work in progress keeps its hourglass under the mouse.
  if (view_.pointer.Pointer() == platform::PointerShape::kHourglass) return;
  view_.pointer.SetPointer(shape);
}

void Form1::Form_MouseMove() {
  PointerOver(platform::PointerShape::kDefault);
}
void Form1::Frame1_MouseMove() {
  PointerOver(platform::PointerShape::kDefault);
}
void Form1::Frame2_MouseMove() {
  PointerOver(platform::PointerShape::kDefault);
}
void Form1::Frame3_MouseMove() {
  PointerOver(platform::PointerShape::kDefault);
}
void Form1::ListView1_MouseMove() {
  PointerOver(platform::PointerShape::kDefault);
}
void Form1::PushButton1_MouseMove() {
  PointerOver(platform::PointerShape::kCustom);
}
void Form1::PushButton2_MouseMove() {
  PointerOver(platform::PointerShape::kCustom);
}
void Form1::PushButton3_MouseMove() {
  PointerOver(platform::PointerShape::kCustom);
}

}  // namespace dw::shell
