#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/record.h"

namespace mirn {

/// The arguments of a mod search, kept as they arrive: the search itself corrects ranges and words.
struct SearchFilter {
  std::string query;
  std::string kind;  ///< "mod", "modpack", "shader" or "resourcepack".
  std::string sort;
  std::int64_t offset = 0;
  std::int64_t limit = 0;
  std::vector<std::string> versions;
  std::vector<std::string> loaders;
  std::vector<std::string> categories;

  void describe(Fields& fields) {
    fields.add("query", query);
    fields.add("kind", kind);
    fields.add("sort", sort);
    fields.add("offset", offset);
    fields.add("limit", limit);
    fields.add("versions", versions);
    fields.add("loaders", loaders);
    fields.add("categories", categories);
  }
};

/// Strict about types and repeated keys, lenient about missing ones. Callers go on with the defaults on failure.
inline Result<SearchFilter> read_search_filter(const Json& value) { return from_value<SearchFilter>(value); }

}  // namespace mirn
