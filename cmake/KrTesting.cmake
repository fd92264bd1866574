# Tests: every *Test.cpp in a tests/ folder is one GoogleTest program and one CTest test.
# The label comes from the file name, so a slice can be run alone (ctest -L unit):
#   *DbTest.cpp -> db (real database servers), *MailTest.cpp -> mail (the SMTP server),
#   *GuiTest.cpp -> gui (Qt window), anything else -> unit.
# Unit tests are collected in the target `unit_tests` (the sanitizer build builds only that).
include_guard(GLOBAL)
enable_testing()

set(KR_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH "The shared folder beside the checkout (fixtures)")
set_property(GLOBAL PROPERTY KR_UNIT_TESTS "")

function(kr_test_environment test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "KR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "KR_BUILD_DIR=${PROJECT_BINARY_DIR}"
    "KR_FIXTURES=${KR_SHARED_DIR}/fixtures"
    "KR_PORTAL_DIR=${PROJECT_BINARY_DIR}/portal"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt"
    "QT_QPA_PLATFORM=offscreen")
endfunction()

# kr_add_tests(LIBS lib... [SOURCES extra.cpp...])
function(kr_add_tests)
  cmake_parse_arguments(A "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if(name MATCHES "DbTest$")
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
  endforeach()
endfunction()

function(kr_finish_tests)
  get_property(units GLOBAL PROPERTY KR_UNIT_TESTS)
  add_custom_target(unit_tests)
  if(units)
    add_dependencies(unit_tests ${units})
  endif()
endfunction()
