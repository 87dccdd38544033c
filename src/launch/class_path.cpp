/*
 * Joins the library paths in their given order, with the game jar last, into one class path text
 * that uses the target platform's separator.
 */
#include "launch/class_path.h"

#include "base/text.h"

namespace mirn {

std::string class_path_text(const std::vector<LibraryFile>& files, const Path& game_jar,
                            const platform::GameTarget& target) {
  std::vector<std::string> entries;
  entries.reserve(files.size() + 1);
  for (const auto& file : files) entries.push_back(file.path.text());
  entries.push_back(game_jar.text());
  return join(entries, std::string(1, target.class_path_separator));
}

}  // namespace mirn
