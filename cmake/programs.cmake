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
  if(WIN32)
    # Each import from the DLL that documents it, or the program may not start on another Windows.
    set(table ${CMAKE_SOURCE_DIR}/src/platform/win32/program/imports.txt)
    add_custom_command(TARGET ${name} POST_BUILD
                       COMMAND node ${CMAKE_SOURCE_DIR}/tools/check-imports.js ${CMAKE_OBJDUMP} ${table} $<TARGET_FILE:${name}>
                       VERBATIM)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${table})
  endif()
endfunction()

add_host(headless_host headless)

if(WIN32)
  add_host(window_host win32/window)
else()
  add_host(window_host linux/window PkgConfig::webkit)
endif()

if(WIN32)
  enable_language(RC)
  # The product's resources: icon group 2, which the windows load, the version and the manifest.
  string(REPLACE "." "," MIRN_VERSION_COMMAS "${PROJECT_VERSION},0")
  set(MIRN_VERSION_DOTS "${PROJECT_VERSION}.0")
  set(MIRN_ICON ${front_end}/brand/mirn-client.ico)
  set(MIRN_MANIFEST ${CMAKE_BINARY_DIR}/generated/launcher.manifest)
  configure_file(src/platform/win32/program/launcher.manifest.in ${MIRN_MANIFEST} @ONLY)
  configure_file(src/platform/win32/program/launcher.rc.in ${CMAKE_BINARY_DIR}/generated/launcher.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/generated/launcher.rc PROPERTIES OBJECT_DEPENDS
                              "${front_end}/files.pack;${MIRN_MANIFEST}")
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/src/main.cpp)
  add_launcher(mirn-headless headless_host)
  # The same program one version later, so that self-update can be shown from one build to the next.
  math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
  set(next_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch}")
  add_launcher(mirn-headless-next headless_host ${CMAKE_SOURCE_DIR}/tests/support/next_version.cpp)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/support/next_version.cpp PROPERTY COMPILE_DEFINITIONS
               MIRN_VERSION="${next_version}")
  if(WIN32)
    # GUI, static and with nothing but system DLLs, so that the one file runs anywhere and can replace itself.
    add_launcher(mirn-client window_host ${CMAKE_BINARY_DIR}/generated/launcher.rc)
    set_target_properties(mirn-client PROPERTIES OUTPUT_NAME "Mirn Client" WIN32_EXECUTABLE ON)
  else()
    add_launcher(mirn-client window_host)
  endif()
endif()
