# Libraries the project uses, all from Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation Util Net NetSSL Crypto JSON)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# Debian's SOCI ships no CMake config and no .pc; its headers need Boost. Backends are loaded by name at run time.
find_package(Boost REQUIRED)
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
find_library(SOCI_CORE_LIBRARY soci_core REQUIRED)
add_library(SOCI::core UNKNOWN IMPORTED)
set_target_properties(SOCI::core PROPERTIES IMPORTED_LOCATION "${SOCI_CORE_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${SOCI_INCLUDE_DIR};${Boost_INCLUDE_DIRS}"
                      INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")

# The desktop tool is optional for a build that only wants the server (the sanitizer build skips it).
find_package(Qt6 QUIET COMPONENTS Widgets Network Test)

# Stored diagrams are drawn with Cairo and laid out with Pango (fonts through fontconfig).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
