# The front end is bundled into one file, which the assembler includes: editing a page compiles no C++.
set(front_end ${CMAKE_BINARY_DIR}/front-end)
file(GLOB_RECURSE front_end_sources CONFIGURE_DEPENDS web/* art/*)
add_custom_command(
  OUTPUT ${front_end}/files.pack
  COMMAND node ${CMAKE_SOURCE_DIR}/web/build.js ${front_end}
  DEPENDS ${front_end_sources} package-lock.json
  COMMENT "Bundling the front end"
  VERBATIM)

set(front_end_object src/server/embedded_pack.S)
set_source_files_properties(${front_end_object} PROPERTIES OBJECT_DEPENDS ${front_end}/files.pack
                            COMPILE_DEFINITIONS PACK_FILE="${front_end}/files.pack")
