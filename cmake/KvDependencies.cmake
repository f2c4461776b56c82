# Every third-party library the program uses, all from Debian packages.
# Each one is offered as an imported target named kv::<name> so that areas link
# what they call and nothing more.

find_package(PkgConfig REQUIRED)

# Qt 6 for windows, views, dialogs and drawing.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)

# HTTP and HTTPS requests.
find_package(CURL REQUIRED)
add_library(kv::curl ALIAS CURL::libcurl)
# Its header alone: the web clients load the library when the first request
# needs it (platform/core/CurlLibrary.h), so that the program is not linked
# to it and its thirty-odd libraries and never pays for them at start.
add_library(kv_curl_header INTERFACE)
add_library(kv::curl_header ALIAS kv_curl_header)
target_include_directories(kv_curl_header SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})

# CRC-32 and compressed data.
find_package(ZLIB REQUIRED)
add_library(kv::zlib ALIAS ZLIB::ZLIB)

# Regular expressions. Linked statically: the project uses no ICU-based
# matchers, so the ICU libraries that the shared library needs are never
# loaded (they cost every program several milliseconds at start-up).
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost REQUIRED COMPONENTS regex)
add_library(kv::regex ALIAS Boost::regex)

# Cartographic projections.
find_package(PROJ CONFIG REQUIRED)
add_library(kv::proj ALIAS PROJ::proj)

# Least-squares fits and splines. Debian's config file only sets two variables.
find_package(ALGLIB REQUIRED)
add_library(kv_alglib INTERFACE)
add_library(kv::alglib ALIAS kv_alglib)
target_include_directories(kv_alglib SYSTEM INTERFACE ${ALGLIB_INCLUDE_DIRS})
# Only a shared library: a program linked statically (its KV_STATIC property
# set, see bench/CMakeLists.txt) gets no ALGLIB on its line and must not call it.
target_link_libraries(kv_alglib INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:KV_STATIC>>>:${ALGLIB_LIB}>)

# Markdown to HTML for the help pages, and USB access to GPS devices.
pkg_check_modules(KV_MARKDOWN REQUIRED IMPORTED_TARGET libmarkdown)
add_library(kv::markdown ALIAS PkgConfig::KV_MARKDOWN)
pkg_check_modules(KV_USB REQUIRED IMPORTED_TARGET libusb-1.0)
add_library(kv::usb ALIAS PkgConfig::KV_USB)

# The X11 protocol: the clipboard owner's formats are asked on a thread of
# their own.
pkg_check_modules(KV_XCB REQUIRED IMPORTED_TARGET xcb)
add_library(kv::xcb ALIAS PkgConfig::KV_XCB)

# Raster images.
find_path(KV_FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(KV_FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(kv_freeimage INTERFACE)
add_library(kv::freeimage ALIAS kv_freeimage)
target_include_directories(kv_freeimage SYSTEM INTERFACE ${KV_FREEIMAGE_INCLUDE_DIR})
target_link_libraries(kv_freeimage INTERFACE ${KV_FREEIMAGE_LIBRARY})
# Its header alone, for code that loads the library when it first needs it
# (dlopen), so that a program is not linked to it.
add_library(kv_freeimage_header INTERFACE)
add_library(kv::freeimage_header ALIAS kv_freeimage_header)
target_include_directories(kv_freeimage_header SYSTEM INTERFACE ${KV_FREEIMAGE_INCLUDE_DIR})
target_link_libraries(kv_freeimage_header INTERFACE ${CMAKE_DL_LIBS})

# The decoders of the formats web-map tile servers send, called directly from
# the tile decode: pictures from the web never reach the image library.
pkg_check_modules(KV_JPEG REQUIRED IMPORTED_TARGET libjpeg)
add_library(kv::jpeg ALIAS PkgConfig::KV_JPEG)
pkg_check_modules(KV_PNG REQUIRED IMPORTED_TARGET libpng)
add_library(kv::png ALIAS PkgConfig::KV_PNG)
pkg_check_modules(KV_WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
add_library(kv::webp ALIAS PkgConfig::KV_WEBP)
pkg_check_modules(KV_GIF REQUIRED IMPORTED_TARGET libgif)
add_library(kv::gif ALIAS PkgConfig::KV_GIF)

# The picture decoder's system-call filter.
pkg_check_modules(KV_SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
add_library(kv::seccomp ALIAS PkgConfig::KV_SECCOMP)

# Threads for workers.
find_package(Threads REQUIRED)

if(KV_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

if(KV_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
