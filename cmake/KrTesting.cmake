# Tests: every *Test.cpp in a tests/ folder is one GoogleTest program and one CTest test.
# The label comes from the file name, so a slice can be run alone (ctest -L unit):
#   *DbTest.cpp -> db (real database servers), *MailTest.cpp -> mail (the SMTP server),
#   *GuiTest.cpp -> gui (Qt window), anything else -> unit; a folder may name its own label (tests/nodes: nodes,
#   several kr_service processes behind a real proxy on the database and SMTP servers).
# Unit tests are collected in the target `unit_tests`; unit, db and mail tests in `sanitized_tests` (what the
# sanitizer build builds).
# KR_REQUIRE_SLICES (scripts/test sets it): a slice whose tools are missing (Qt, node, Chromium, Xvfb) stops the
# configure step, so a run never passes with fewer tests.
include_guard(GLOBAL)
enable_testing()
option(KR_REQUIRE_SLICES "Fail when a test slice cannot be built" OFF)

function(kr_require_slice found what)
  if(KR_REQUIRE_SLICES AND NOT found)
    message(FATAL_ERROR "${what} not found: its tests cannot run (KR_REQUIRE_SLICES is on)")
  endif()
endfunction()

set(KR_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH "The shared folder beside the checkout (fixtures)")
set_property(GLOBAL PROPERTY KR_UNIT_TESTS "")
set_property(GLOBAL PROPERTY KR_SANITIZED_TESTS "")

function(kr_test_environment test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "KR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "KR_BUILD_DIR=${PROJECT_BINARY_DIR}"
    "KR_FIXTURES=${KR_SHARED_DIR}/fixtures"
    "KR_PORTAL_DIR=${PROJECT_BINARY_DIR}/portal"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
    "QT_QPA_PLATFORM=offscreen")
endfunction()

# kr_add_tests([LABEL label] LIBS lib... [SOURCES extra.cpp...])
function(kr_add_tests)
  cmake_parse_arguments(A "" "LABEL" "LIBS;SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if(A_LABEL)
      set(label ${A_LABEL})
    elseif(name MATCHES "DbTest$")
      set(label db)
    elseif(name MATCHES "MailTest$")
      set(label mail)
    elseif(name MATCHES "GuiTest$")
      set(label gui)

    else()
      set(label unit)
    endif()
    add_executable(${name} ${src} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 600)
    kr_test_environment(${name})
    if(label STREQUAL "unit")
      set_property(GLOBAL APPEND PROPERTY KR_UNIT_TESTS ${name})
    endif()
    if(label MATCHES "^(unit|db|mail)$")
      set_property(GLOBAL APPEND PROPERTY KR_SANITIZED_TESTS ${name})
    endif()
  endforeach()
endfunction()

function(kr_finish_tests)
  if(TARGET config_ui)
    set(have_qt ON)
  endif()
  kr_require_slice("${have_qt}" "Qt 6 Widgets (the configuration tool)")
  get_property(units GLOBAL PROPERTY KR_UNIT_TESTS)
  add_custom_target(unit_tests)
  if(units)
    add_dependencies(unit_tests ${units})
  endif()
  get_property(sanitized GLOBAL PROPERTY KR_SANITIZED_TESTS)
  add_custom_target(sanitized_tests)
  if(sanitized)
    add_dependencies(sanitized_tests ${sanitized})
  endif()
endfunction()
