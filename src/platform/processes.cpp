#include "platform/processes.h"

#include <unordered_map>

namespace mirn::platform {

std::set<ProcessId> process_tree(std::span<const ProcessRecord> processes, ProcessId root) {
  std::unordered_map<ProcessId, std::uint64_t> created;
  for (const auto& process : processes) created.emplace(process.id, process.creation_order);
  std::set<ProcessId> tree{root};
  // Whole passes until one adds nothing: a snapshot need not list parents before their children.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& process : processes) {
      if (tree.contains(process.id) || !tree.contains(process.parent_id)) continue;
      const auto parent = created.find(process.parent_id);
      if (parent == created.end() || process.creation_order < parent->second) continue;
      tree.insert(process.id);
      grew = true;
    }
  }
  return tree;
}

}  // namespace mirn::platform
