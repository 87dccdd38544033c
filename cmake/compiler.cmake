if(WIN32)
  set(system win32)
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  add_compile_options(-Wa,-mbig-obj)
  add_link_options(-static)
else()
  set(system linux)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-fuse-ld=mold)
endif()

add_link_options(LINKER:--gc-sections $<$<CONFIG:Release>:-s>)
add_compile_definitions(JSON_USE_IMPLICIT_CONVERSIONS=0)

# Designated initialisers leave members out on purpose.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Werror;-Wno-missing-field-initializers>")
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  # GCC 12 reports these inside its own std::string and std::optional once it inlines them.
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict;-Wno-maybe-uninitialized;-fpch-preprocess>")
endif()

if(MIRN_SANITIZERS)
  add_compile_options(-fsanitize=${MIRN_SANITIZERS} -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MIRN_SANITIZERS})
endif()
if(MIRN_FUZZ)
  # Everything carries the coverage that guides the fuzzer; only the targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(ccache ccache)
if(ccache)
  # These settings let every checkout on the machine share one cache, precompiled headers included.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
      CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ccache})
endif()
