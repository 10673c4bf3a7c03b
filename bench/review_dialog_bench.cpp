// The review of a drive's worm findings in the Qt window: from the request to the dialog drawn
// for the first time, for a stick with many findings. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM names another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>
#include <map>
#include <string>

#include "app/qt/review_dialog.h"
#include "scan/texts/review_texts.h"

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
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: stock widgets showing the same rows with nothing of the review's own, a tree of
// the groups and their rows with a tick box each, one line high, the columns left as they are.
void BM_StockTreeOpenAndFirstPaint(benchmark::State& state) {
  const dw::platform::ReviewRequest request = Stick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    for (const dw::platform::ReviewGroup& group : request.groups) {
      auto* heading = new QStandardItem(QString::fromStdString(group.heading));
      heading->setCheckable(true);
      heading->setCheckState(Qt::Checked);
      for (const dw::platform::ReviewRow& row : group.rows) {
        auto* name = new QStandardItem(QString::fromStdString(row.name));
        name->setCheckable(true);
        name->setCheckState(Qt::Checked);
        heading->appendRow({name, new QStandardItem(QString::fromStdString(row.size))});
      }
      model.appendRow(heading);
    }
    QTreeView tree;
    tree.setUniformRowHeights(true);
    tree.setModel(&model);
    tree.expandAll();
    tree.resize(900, 600);
    PaintSeen seen;
    tree.viewport()->installEventFilter(&seen);
    tree.show();
    while (!seen.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    state.PauseTiming();
    tree.hide();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StockTreeOpenAndFirstPaint)
    ->Arg(150)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Prints as usual, then each size's review time as a ratio to the stock widgets' (goal: 2x).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const std::string size =
          name.substr(name.find('/') + 1, name.find('/', name.find('/') + 1) - name.find('/') - 1);
      (name.rfind("BM_Review", 0) == 0 ? review_ : stock_)[size] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [size, review] : review_) {
      const auto stock = stock_.find(size);
      if (stock == stock_.end() || stock->second <= 0) continue;
      std::printf("review window, %s rows: %.1f ms against %.1f ms for stock widgets, %.2fx\n",
                  size.c_str(), review, stock->second, review / stock->second);
    }
  }

 private:
  std::map<std::string, double> review_, stock_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
