# Shared settings for every Corvane target.

function(corvane_apply_warnings target)
  # Designated initializers may leave members at their defaults. GCC 12 reports false
  # -Wrestrict positives inside std::string (GCC bug 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wno-missing-field-initializers -Wno-restrict)
  if(CORVANE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# corvane_add_kit(<Name> SOURCES ... DEPENDS ...): a static engine library whose headers are
# included as <Name/Header.hpp>.
function(corvane_add_kit name)
  cmake_parse_arguments(KIT "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${KIT_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Sources)
  target_link_libraries(${name} PUBLIC ${KIT_DEPENDS} PRIVATE ${KIT_PRIVATE_DEPENDS})
  corvane_apply_warnings(${name})
endfunction()

# corvane_add_tests(<Target> SOURCES ... DEPENDS ...): one GoogleTest program; CTest runs each
# case on its own so they spread over the cores.
function(corvane_add_tests target)
  cmake_parse_arguments(TESTS "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${target} ${TESTS_SOURCES})
  target_link_libraries(${target} PRIVATE ${TESTS_DEPENDS} GTest::gmock GTest::gtest_main)
  corvane_apply_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
