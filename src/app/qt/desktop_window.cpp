#include "app/qt/desktop_window.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include "app/qt/file_icon.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitialiseIconResources() {
  Q_INIT_RESOURCE(drivewarden);
}

namespace dw::app::qt {

namespace {

// The tray control's own window answers nothing itself; the tray hook sits in front of it.
platform::MessageResult TrayWindowOwnProcedure(platform::WindowHandle, std::uint32_t,
                                               platform::WParam, platform::LParam) {
  return 0;
}

}  // namespace

DesktopWindow::DesktopWindow(DesktopParts parts)
    : parts_(std::move(parts)),
      history_(*window_.listView1(), window_.logicalDpiY()),
      control_(window_, pointer_, title_, parts_.endProgram),
      trayWindow_(messageWindows_.Create(&TrayWindowOwnProcedure)),
      notificationArea_(
          parts_.notificationAreaAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable())),
      keptItems_(
          tray_.Icon(), *window_.listView1(),
          [this] {
            // As a left double-click on the icon, and to the front when already shown.
            form_->cSysTray1_MouseDblClick(1, 0);
            window_.raise();
            window_.activateWindow();
          },
          [this] {
            // As the close box: the icon leaves the tray and the program ends.
            window_.close();
          }) {
  InitialiseIconResources();
  const auto trayIcon = tray_.RegisterIcon(FileIcon({{":/icons/tray-q-32.png", QSize(32, 32)}}));
  // The balloon says a click brings the window back: D-Bus panels report nothing else, and in
  // a classic tray the double-click's first click does it.
  constexpr bool kTrayRestoresOnClick = true;
  form_ = std::make_unique<shell::Form1>(
      shell::Form1View{control_, caption_, pointer_, frame1_, frame2_, frame3_, check1_, check3_,
                       check8_, combo1_, history_},
      shell::Form1Services{.fs = parts_.fs,
                           .dialogs = dialogs_,
                           .clock = parts_.clock,
                           .settings = parts_.settings,
                           .drives = parts_.drives,
                           .registry = parts_.registry,
                           .app = parts_.app,
                           .pump = pump_,
                           .random = parts_.random,
                           .urlOpener = parts_.urlOpener,
                           .skin = skin_,
                           .notifyShell = tray_,
                           .windowProcedures = messageWindows_,
                           .trayWindow = trayWindow_,
                           .trayPicture = std::make_shared<desktop::Picture>(
                               desktop::Picture{desktop::PictureType::kIcon, trayIcon}),
                           .appFolder = parts_.appFolder,
                           .scanLogPath = parts_.scanLogPath,
                           .siteUrl = parts_.siteUrl,
                           .notificationAreaAvailable = notificationArea_,
                           .trayRestoresOnClick = kTrayRestoresOnClick,
                           .keeper = parts_.keeper,
                           .work = &longWork_,
                           .review = &review_,
                           .digest = parts_.digest});
  longWork_.SetOwner(&window_);
  longWork_.OnBusyChanged([this](bool busy) { window_.SetCommandsEnabled(!busy); });
  // The program's own settings of a box raise its click inside the setting.
  check1_.OnClick([this] { form_->Check1_Click(); });
  check3_.OnClick([this] { form_->Check3_Click(); });
  check8_.OnClick([this] { form_->Check8_Click(); });
  window_.Connect(*form_);
  keptItems_.SetStore(parts_.keptItems);
  // Restoring and forgetting count as the window's work: no scan starts meanwhile.
  keptItems_.SetWork(&form_->Work());
  keptItems_.SetClock(parts_.clock);
}

DesktopWindow::~DesktopWindow() {
  // The form's tray control leaves the tray while the shell and windows it uses still exist.
  form_.reset();
  messageWindows_.Destroy(trayWindow_);
}

void DesktopWindow::Start() {
  form_->Form_Load();
  window_.Centre();
  if (control_.State() == platform::WindowState::kMinimized) {
    // Showing a minimised window is what sends it away; the window layer raises the resize
    // itself only once a window is on screen, so it is raised here.
    form_->Form_Resize();
    if (!notificationArea_) control_.SetVisible(true);
    return;
  }
  control_.SetVisible(true);
}

void DesktopWindow::BringToFront() {
  // A question waiting for its answer.
  QWidget* const question = QApplication::activeModalWidget();
  const bool minimised = window_.isVisible() && window_.isMinimized();
  control_.SetState(platform::WindowState::kNormal);
  control_.SetVisible(true);
  if (minimised && question) {
    // While a question is open, window managers may leave a minimised window unmapped when it
    // is asked to restore; a window shown afresh always comes back.
    window_.hide();
    window_.showNormal();
  }
  window_.raise();
  window_.activateWindow();
  // The question goes in front of the window, where the user looks.
  if (question && question != &window_) {
    question->raise();
    question->activateWindow();
  }
}

}  // namespace dw::app::qt
