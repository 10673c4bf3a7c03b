/*
 * Asks libblkid for the label or the UUID of the file system on a device node; each call opens its
 * own probe, picks the values to collect, then probes and looks one up.
 */
#include "platform/linux/blkid_label.h"

#include <blkid.h>

#include <memory>

namespace dw::platform::linux_backend {

namespace {
struct ProbeFree {
  void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};
}  // namespace

std::optional<std::string> BlkidLabel(const std::string& deviceNode) {
  const std::unique_ptr<blkid_struct_probe, ProbeFree> probe(
      blkid_new_probe_from_filename(deviceNode.c_str()));
  if (!probe) return std::nullopt;
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
  // 0: one file system found; 1: none; -2: ambiguous; -1: failure.
  if (blkid_do_safeprobe(probe.get()) != 0) return std::nullopt;
  const char* label = nullptr;
  // The probe succeeded, so a missing label gives an empty string, which callers can tell from the
  // unset result above.
  if (blkid_probe_lookup_value(probe.get(), "LABEL", &label, nullptr) != 0 || label == nullptr) {
    return std::string();
  }
  return std::string(label);
}

std::string BlkidUuid(const std::string& deviceNode) {
  const std::unique_ptr<blkid_struct_probe, ProbeFree> probe(
      blkid_new_probe_from_filename(deviceNode.c_str()));
  if (!probe) return {};
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
  // An ambiguous or failed probe ends up as the same empty string as a missing UUID.
  if (blkid_do_safeprobe(probe.get()) != 0) return {};
  const char* uuid = nullptr;
  if (blkid_probe_lookup_value(probe.get(), "UUID", &uuid, nullptr) != 0 || uuid == nullptr) {
    return {};
  }
  // The text belongs to the probe; the returned string copies it before the probe is freed.
  return uuid;
}

}  // namespace dw::platform::linux_backend
