# MIRN_LIBRARIES is what cmake/build-libraries.sh made; `./dev` passes it in.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(add_interface name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()

include_directories(SYSTEM ${MIRN_LIBRARIES}/common/include)

if(WIN32)
  set(prefix ${MIRN_LIBRARIES}/windows)
  list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})
  list(APPEND CMAKE_PREFIX_PATH ${prefix})
  include_directories(SYSTEM ${prefix}/include)
  link_directories(${prefix}/lib)
  add_compile_definitions(CURL_STATICLIB ZIP_STATIC UTF8PROC_STATIC)
  # Some import libraries carry other DLLs' functions too (shcore's has CommandLineToArgvW, ncrypt's the BCrypt ones),
  # and the first on the line wins: the DLL that documents a function comes before them. The check after the link
  # (cmake/programs.cmake) holds every import to its DLL.
  add_interface(system_libraries advapi32 bcrypt comdlg32 crypt32 dnsapi dwmapi gdi32 imm32 iphlpapi ole32 oleaut32
                propsys psapi shell32 shlwapi user32 uuid ws2_32 shcore)
else()
  pkg_check_modules(linux REQUIRED IMPORTED_TARGET libcrypto x11 xcb)
  pkg_check_modules(webkit REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  add_interface(system_libraries PkgConfig::linux resolv Threads::Threads)
endif()

find_package(GTest REQUIRED CONFIG)
if(WIN32)
  # The static libcurl lands after the system libraries on the link line, so it names the ones it needs again.
  add_interface(libcurl curl z system_libraries ws2_32 crypt32 secur32 bcrypt advapi32 iphlpapi)
else()
  add_interface(libcurl curl z system_libraries)
endif()
add_interface(libzip zip z system_libraries)
