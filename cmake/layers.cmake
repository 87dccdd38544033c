include_directories(${CMAKE_SOURCE_DIR}/src)

# Nearly every file needs these, and parsing them takes longer than compiling most files.
set(common_headers <algorithm> <array> <atomic> <chrono> <condition_variable> <deque> <functional> <map> <memory>
    <mutex> <optional> <set> <span> <string> <thread> <unordered_map> <unordered_set> <variant> <vector>
    <fmt/format.h> <nlohmann/json.hpp>)
list(TRANSFORM common_headers REPLACE "<(.*)>" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
file(CONFIGURE OUTPUT generated/empty.cpp CONTENT "")
add_library(precompiled OBJECT ${CMAKE_BINARY_DIR}/generated/empty.cpp)
target_precompile_headers(precompiled PRIVATE ${common_headers})

# add_layer(<folder of src> [libraries...]): a library that stands on the layer added before it.
function(add_layer name)
  file(GLOB sources CONFIGURE_DEPENDS src/${name}/*.cpp)
  add_library(${name} STATIC ${sources} ${CMAKE_BINARY_DIR}/generated/empty.cpp)
  target_link_libraries(${name} PUBLIC ${layer_below} ${ARGN})
  target_precompile_headers(${name} REUSE_FROM precompiled)
  set(layer_below ${name} PARENT_SCOPE)
endfunction()
