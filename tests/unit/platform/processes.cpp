/*
 * Checks how a process tree is worked out and killed. The rule for who belongs to a tree is tried
 * on a made-up snapshot, where ids and ages can be chosen freely. The other tests start real
 * children and compare what the system reports about them, or end them from the root down.
 */
#include "platform/processes.h"

#include "platform/child.h"

namespace mirn {
namespace {

using platform::JobMode;
using platform::ProcessId;
using platform::ProcessRecord;

TEST(ProcessTree, CountsAChildOnlyWhenItIsNoOlderThanItsParent) {
  // 1 started 5 and then ended; its id went to a new process 1 (order 50) that the tree is asked for.
  const std::vector<ProcessRecord> snapshot{
      {.id = 1, .parent_id = 0, .creation_order = 50}, {.id = 2, .parent_id = 1, .creation_order = 60},
      {.id = 3, .parent_id = 2, .creation_order = 60}, {.id = 4, .parent_id = 3, .creation_order = 70},
      {.id = 5, .parent_id = 1, .creation_order = 10}, {.id = 6, .parent_id = 5, .creation_order = 20},
      {.id = 7, .parent_id = 9, .creation_order = 80}, {.id = 8, .parent_id = 4, .creation_order = 90},
  };
  // From 1 (order 50) the tree takes in 2 (60), 3 (60, as an equal order is enough), 4 (70) and 8
  // (90). 5 names 1 as its parent but has order 10, so it stays out, and 6 with it, although 6 is
  // younger than 5.
  EXPECT_EQ(platform::process_tree(snapshot, 1), (std::set<ProcessId>{1, 2, 3, 4, 8}));
  EXPECT_EQ(platform::process_tree(snapshot, 4), (std::set<ProcessId>{4, 8}));
  // A parent that the snapshot lacks cannot vouch for any child that names it.
  EXPECT_EQ(platform::process_tree(snapshot, 9), (std::set<ProcessId>{9}));
  // The root belongs to its own tree even when the snapshot is empty.
  EXPECT_EQ(platform::process_tree({}, 7), (std::set<ProcessId>{7}));
}

TEST(Processes, SnapshotKnowsThisProcessAndItsChildren) {
  auto [child, ids] = start_tree(1, JobMode::kNone);
  const auto self = platform::current_process_id();
  const auto processes = platform::list_processes();
  const auto entry = std::ranges::find(processes, ids[0], &platform::ProcessEntry::id);
  ASSERT_NE(entry, processes.end());
  EXPECT_EQ(entry->parent_id, self);
  EXPECT_EQ(entry->executable_name, test_child_program().name());

  // Equal orders are allowed here, as in the rule for the tree.
  EXPECT_GE(must(platform::process_creation_order(ids[1])), must(platform::process_creation_order(self)));
  const auto tree = platform::process_parent_map(self);
  EXPECT_TRUE(tree.contains(self) && tree.contains(ids[0]) && tree.contains(ids[1]));
  EXPECT_GT(must(platform::process_usage(self)).resident_bytes, 0U);
  // With kNone no job ends these processes, so the test has to do it or they would outlive it.
  must(platform::kill_process_tree(ids[0]));
}

TEST(Processes, KillTreeEndsDescendantsAndTheRoot) {
  auto [child, ids] = start_tree(3, JobMode::kNone);
  must(platform::kill_process_tree(ids[0]));
  for (const auto id : ids) EXPECT_TRUE(ends_within(id)) << id;
  // The code shows that the root was ended by force and did not exit by itself.
  EXPECT_EQ(child.process->wait(), terminated_code());
}

TEST(Processes, KillTreeOfAnEndedRootFails) {
  auto child = must(platform::spawn(child_command({"exit", "0"})));
  const auto id = child.process->id();
  // The child must have ended before the kill below, which could otherwise still find it running
  // and succeed.
  EXPECT_EQ(child.process->wait(), 0U);
  // A handle of ours would keep the ended process known to Windows.
  child = {};
  const auto killed = platform::kill_process_tree(id);
  EXPECT_THAT(error_of(killed), IsOsErrorText());
  EXPECT_FALSE(platform::process_creation_order(id));
}

}  // namespace
}  // namespace mirn
