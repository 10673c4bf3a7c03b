#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"
#include "platform/clock.h"
#include "platform/long_work.h"
#include "shell/kept_items_view.h"

namespace dw::shell {

// What the Kept Items window does, whichever toolkit draws it: the list with its total, and
// restoring or forgetting the chosen entries with the questions, warnings and messages that go
// with them. The window only shows what this hands it and forwards its buttons here.
class KeptItemsFlow {
 public:
  // Whether a refresh keeps the rows chosen or chooses the newest entry.
  enum class Choice { kKeep, kNewest };

  KeptItemsFlow(KeptItemsView& view, platform::Clock& clock) : view_(view), clock_(&clock) {}

  // The store shown; none shows an empty list and does nothing.
  void SetStore(keep::KeptItems* store) { store_ = store; }
  keep::KeptItems* Store() const { return store_; }
  // Runs restoring and forgetting while the windows keep painting; none runs them here.
  void SetWork(platform::LongWork* work) { work_ = work; }
  // Shows kept times in the user's local time.
  void SetClock(platform::Clock& clock) { clock_ = &clock; }

  // Reads the store again and shows it. The rows chosen stay chosen where their entries are
  // still there; the first entry is chosen when none is.
  void Refresh(Choice choice = Choice::kKeep);
  // On the entries chosen: one question for all of them, then one piece of work.
  void RestoreSelected();
  void ForgetSelected();

  // The entries shown, parallel to the rows.
  const std::vector<keep::KeptItem>& Items() const { return items_; }

 private:
  std::vector<keep::KeptItem> SelectedItems() const;
  void RestoreOne(const keep::KeptItem& item);
  void RestoreMany(const std::vector<keep::KeptItem>& items);
  void ForgetOne(const keep::KeptItem& item);
  void ForgetMany(const std::vector<keep::KeptItem>& items);
  // Says why the entry cannot go back to its place, then asks for a folder instead.
  std::optional<std::string> FolderInstead(const keep::KeptItem& item,
                                           keep::RestoreOutcome outcome);
  void OfferToForget(const keep::KeptItem& item, const std::optional<std::string>& folder);
  void ForgetAll(const std::vector<std::string>& ids, const std::string& name);
  void Failed(const std::string& message);
  void RunWork(const std::string& what, const std::string& name,
               const std::function<void(platform::WorkProgress&)>& action);

  KeptItemsView& view_;
  platform::Clock* clock_;
  keep::KeptItems* store_ = nullptr;
  platform::LongWork* work_ = nullptr;
  std::vector<keep::KeptItem> items_;
};

}  // namespace dw::shell
