// The review of a drive's worm findings in the Qt window: from the request to the dialog drawn
// for the first time, for a stick with many findings. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM names another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <string>

#include "app/qt/review_dialog.h"
#include "scan/review_texts.h"

namespace {

using dw::platform::ReviewAction;

// `findings` rows: as many worm shortcuts as hidden files of the owner, and the worm's script.
dw::platform::ReviewRequest Stick(int findings) {
  dw::platform::ReviewRequest request;
  request.title = "Corvantis Drive Warden - /media/ann/STICK";
  request.intro = "The drive holds what a worm left. Untick anything you want to keep as it is.";
  request.keepsCopies = true;
  const int files = (findings - 1) / 2;
  const auto group = [](ReviewAction action, bool programs, int rows, const char* suffix) {
    dw::platform::ReviewGroup g{dw::scan::ReviewGroupHeading(action, programs, rows), action, {}};
    for (int i = 0; i < rows; ++i) {
      const std::string name = "Lecture notes, week " + std::to_string(i) + ".docx" + suffix;
      g.rows.push_back({name, "1.2 MB", "",
                        "Path: /media/ann/STICK/" + name +
                            "\nAttributes: hidden, system\nTarget: C:\\Windows\\System32\\"
                            "wscript.exe\nArguments: //e:vbscript _\\x.vbs\n"});
    }
    return g;
  };
  request.groups = {group(ReviewAction::kDelete, false, files, ".lnk"),
                    group(ReviewAction::kDelete, true, findings - 2 * files, ".vbs"),
                    group(ReviewAction::kMakeVisible, false, files, "")};
  return request;
}

// Notes when the list's rows were drawn.
class PaintSeen : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void BM_ReviewOpenAndFirstPaint(benchmark::State& state) {
  const dw::platform::ReviewRequest request = Stick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dw::app::qt::ReviewDialog dialog(nullptr, request);
    PaintSeen seen;
    dialog.Tree()->viewport()->installEventFilter(&seen);
    dialog.show();
    // The paint event is filtered before the rows are drawn; the loop returns once they are.
    while (!seen.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    state.PauseTiming();
    dialog.hide();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReviewOpenAndFirstPaint)
    ->Arg(150)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
