#include "app/cli/json_report.h"

#include <nlohmann/json.hpp>

#include "app/cli/json_text.h"

namespace dw::app::cli {

namespace {

using json = nlohmann::ordered_json;

json Object(const char* type) {
  return json{{"version", kJsonReportVersion}, {"type", type}};
}

// The attribute word's bits by name, so a reader need not know the numbers.
json AttributeNames(std::uint32_t attributes) {
  static constexpr struct {
    std::uint32_t bit;
    const char* name;
  } kBits[] = {{1, "read-only"}, {2, "hidden"}, {4, "system"}, {16, "directory"}, {32, "archive"}};
  json names = json::array();
  for (const auto& bit : kBits) {
    if ((attributes & bit.bit) != 0) names.push_back(bit.name);
  }
  return names;
}

// Each line is written whole and flushed, so a reader following the stream sees every event as
// it happens. Texts that are not the drive's are plain ASCII or valid UTF-8; the replacement
// handler only guards against a platform message that is not.
void WriteLine(TerminalOutput& out, const json& object) {
  out << object.dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << flush;
}

}  // namespace

void JsonReport::Found(const platform::ScanFinding& finding) {
  ++kinds_[finding.offers];
  ++rules_[finding.rule];
  json object = Object("finding");
  object["rule"] = finding.rule;
  object["kind"] = finding.offers;
  PutText(object, "path", finding.path);
  object["shown"] = finding.shown;
  json evidence = json::object();
  evidence["folder"] = finding.isFolder;
  if (finding.attributes) {
    evidence["attributes"] = *finding.attributes;
    evidence["attribute_names"] = AttributeNames(*finding.attributes);
  }
  if (finding.size) evidence["size"] = *finding.size;
  if (finding.items) evidence["items"] = *finding.items;
  if (!finding.targets.empty()) PutTexts(evidence, "targets", finding.targets);
  if (!finding.arguments.empty()) PutText(evidence, "arguments", finding.arguments);
  object["evidence"] = evidence;
  if (!finding.newName.empty()) PutText(object, "new_name", finding.newName);
  WriteLine(out_, object);
}

void JsonReport::Acted(const platform::ScanAction& action) {
  const char* name = ActionName(action.kind);
  ++actions_[name];
  json object = Object("action");
  object["action"] = name;
  PutText(object, "path", action.path);
  object["shown"] = action.shown;
  if (!action.keptId.empty()) object["kept_id"] = action.keptId;
  if (!action.newName.empty()) PutText(object, "new_name", action.newName);
  if (!action.reason.empty()) PutText(object, "reason", action.reason);
  WriteLine(out_, object);
}

void JsonReport::Finished(const ScanSummary& summary) {
  json object = Object("summary");
  PutText(object, "drive", summary.drive);
  PutText(object, "label", summary.label);
  object["found"] = kinds_;
  object["rules"] = rules_;
  object["actions"] = actions_;
  const scan::ScanOutcome& outcome = summary.outcome;
  object["counts"] = {{"found", outcome.found + outcome.offeredVisible},
                      {"removed", outcome.removed},
                      {"made_visible", outcome.revealed},
                      {"failed", outcome.failed}};
  object["interrupted"] = outcome.interrupted;
  PutText(object, "history", summary.history);
  object["exit_status"] = summary.exitStatus;
  WriteLine(out_, object);
  kinds_.clear();
  rules_.clear();
  actions_.clear();
}

}  // namespace dw::app::cli
