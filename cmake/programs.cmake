# add_host(<name> <folder of src/platform> [libraries...]): one implementation of platform/window.h.
function(add_host name folder)
  file(GLOB sources CONFIGURE_DEPENDS src/platform/${folder}/*.cpp)
  add_library(${name} OBJECT ${sources} ${CMAKE_BINARY_DIR}/generated/empty.cpp)
  target_link_libraries(${name} PUBLIC platform ${ARGN})
endfunction()

# Everything that the end-to-end tests start.
add_custom_target(programs DEPENDS app)

# add_launcher(<name> <host> [sources...]): the programs differ in nothing but their host.
function(add_launcher name host)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/src/main.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE ${host} app)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(programs ${name})
endfunction()

add_host(headless_host headless)

if(WIN32)
  add_host(window_host win32/window)
else()
  add_host(window_host linux/window PkgConfig::webkit)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/src/main.cpp)
  add_launcher(mirn-headless headless_host)
  if(NOT WIN32)
    add_launcher(mirn-client window_host)
  endif()
endif()
