#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dw::computer {

// One program a scheduled task starts: its <Exec> action.
struct TaskAction {
  std::string command;    // as written, environment variables unexpanded
  std::string arguments;  // empty when none
};

// The <Exec> actions of a task definition file (XML, in UTF-16 with its byte-order mark as the
// scheduler writes it, or UTF-8), in their order. Entities are decoded; anything else of the
// file is not looked at. Never throws: a file that is not such XML gives no actions.
std::vector<TaskAction> ReadTaskActions(std::string_view bytes);

}  // namespace dw::computer
