# Shared settings for every Corvane target.

function(corvane_apply_warnings target)
  # Designated initializers may leave members at their defaults. GCC 12 reports false
  # -Wrestrict positives inside std::string (GCC bug 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wno-missing-field-initializers -Wno-restrict)
  if(CORVANE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # A batch includes its sources, so GCC reports a test's fixture class in an anonymous namespace
  # as if a header had declared it.
  if(CORVANE_UNITY_BUILD)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Builds every target of the calling folder and below with the sanitizers CORVANE_SANITIZE names.
# A finding of the undefined-behaviour checker stops the program, so a test cannot pass over one.
function(corvane_apply_sanitizers)
  if(CORVANE_SANITIZE STREQUAL "")
    return()
  endif()
  if(NOT CORVANE_SANITIZE MATCHES "^(address,undefined|thread)$")
    message(FATAL_ERROR "CORVANE_SANITIZE is \"address,undefined\" or \"thread\", "
      "not \"${CORVANE_SANITIZE}\"")
  endif()
  set(flags -fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer)
  if(CORVANE_SANITIZE MATCHES "undefined")
    list(APPEND flags -fno-sanitize-recover=undefined)
  endif()
  # Instrumented code only runs tests: -O1 compiles it in about half the time of -O2.
  add_compile_options(${flags} -O1)
  add_link_options(${flags})
endfunction()

# What a build spends on debug information and on linking, chosen when configuring:
# CORVANE_DEBUG_INFO "full" (-g), "lines" (-g1: files and lines in stack traces) or "none" (-g0),
# empty keeps what the build type says; CORVANE_LINKER "mold", "lld", "gold" or empty for the
# compiler's default. The test command builds with less than a developer's build keeps.
function(corvane_apply_build_cost_settings)
  set(CORVANE_DEBUG_INFO "" CACHE STRING "Debug information: full, lines, none or empty")
  set_property(CACHE CORVANE_DEBUG_INFO PROPERTY STRINGS "" full lines none)
  if(CORVANE_DEBUG_INFO STREQUAL "full")
    add_compile_options(-g)
  elseif(CORVANE_DEBUG_INFO STREQUAL "lines")
    add_compile_options(-g1)
  elseif(CORVANE_DEBUG_INFO STREQUAL "none")
    add_compile_options(-g0)
  elseif(NOT CORVANE_DEBUG_INFO STREQUAL "")
    message(FATAL_ERROR "CORVANE_DEBUG_INFO is full, lines, none or empty, "
      "not \"${CORVANE_DEBUG_INFO}\"")
  endif()

  # CORVANE_OPTIMIZATION "1" compiles at -O1 instead of the build type's level, in about two thirds
  # of the time, for a build that only runs tests; benchmarks want the build type's. At -O1 GCC's
  # maybe-uninitialized analysis loses track of std::variant members and reports them, so that
  # check is left to the optimised build.
  set(CORVANE_OPTIMIZATION "" CACHE STRING "Optimisation: 1 for -O1, empty for the build type's")
  set_property(CACHE CORVANE_OPTIMIZATION PROPERTY STRINGS "" 1)
  if(CORVANE_OPTIMIZATION STREQUAL "1")
    add_compile_options(-O1 -Wno-maybe-uninitialized)
  elseif(NOT CORVANE_OPTIMIZATION STREQUAL "")
    message(FATAL_ERROR "CORVANE_OPTIMIZATION is 1 or empty, not \"${CORVANE_OPTIMIZATION}\"")
  endif()

  set(CORVANE_LINKER "" CACHE STRING "Linker: mold, lld, gold or empty for the default")
  set_property(CACHE CORVANE_LINKER PROPERTY STRINGS "" mold lld gold)
  if(NOT CORVANE_LINKER STREQUAL "")
    if(NOT CORVANE_LINKER MATCHES "^(mold|lld|gold)$")
      message(FATAL_ERROR "CORVANE_LINKER is mold, lld, gold or empty, not \"${CORVANE_LINKER}\"")
    endif()
    add_link_options(-fuse-ld=${CORVANE_LINKER})
  endif()
endfunction()

# corvane_add_kit(<Name> DEPENDS ... PRIVATE_DEPENDS ...): a static engine library built from every
# .cpp under Sources/<Name>, whose headers are included as <Name/Header.hpp>.
function(corvane_add_kit name)
  cmake_parse_arguments(KIT "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/Sources/${name}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Sources)
  target_link_libraries(${name} PUBLIC ${KIT_DEPENDS} PRIVATE ${KIT_PRIVATE_DEPENDS})
  corvane_apply_warnings(${name})
endfunction()

# corvane_add_tests(<Target> DEPENDS ... [UNSANITIZED <suite>...]): one GoogleTest program from
# every .cpp under Tests/<Target>, whose Support folder (fixtures several test folders share) is an
# include folder; CTest runs each case on its own so they spread over the cores. A program built
# with sanitizers takes about a second to start, so there CTest runs its cases in shards of about
# eight source files' worth, each shard one process, leaving out the UNSANITIZED suites: those that
# install the whole application, which the sanitized build leaves out. (A test that forks children
# beside threads of its own prepares them before it starts the threads: the address sanitizer's
# allocator can be locked in a child forked while another thread holds it.)
function(corvane_add_tests target)
  cmake_parse_arguments(TESTS "" "" "DEPENDS;UNSANITIZED" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${target}/*.cpp)
  add_executable(${target} ${sources})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${target}/Support)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${target}/Support)
  endif()
  target_link_libraries(${target} PRIVATE ${TESTS_DEPENDS} GTest::gmock GTest::gtest_main)
  corvane_apply_warnings(${target})
  # Under the sanitizers the test code itself compiles in less than half the time unoptimised,
  # while the kits it checks stay at -O1.
  if(NOT CORVANE_SANITIZE STREQUAL "")
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # The label lets a run pick one program's cases (`ctest -L`).
  if(CORVANE_SANITIZE STREQUAL "")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${target})
  else()
    list(LENGTH sources source_count)
    math(EXPR last_shard "(${source_count} + 7) / 8 - 1")
    math(EXPR shard_count "${last_shard} + 1")
    set(filter "*")
    if(TESTS_UNSANITIZED)
      list(TRANSFORM TESTS_UNSANITIZED APPEND ".*")
      list(JOIN TESTS_UNSANITIZED ":" excluded)
      set(filter "*-${excluded}")
    endif()
    foreach(shard RANGE ${last_shard})
      add_test(NAME ${target}.shard${shard} COMMAND ${target})
      set_tests_properties(${target}.shard${shard} PROPERTIES LABELS ${target}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shard_count};GTEST_SHARD_INDEX=${shard};GTEST_FILTER=${filter}")
    endforeach()
  endif()
endfunction()

# corvane_add_benchmark(<Name> DEPENDS ...): one Google Benchmark program from every .cpp in the
# calling folder.
function(corvane_add_benchmark name)
  cmake_parse_arguments(BENCH "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${BENCH_DEPENDS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  corvane_apply_warnings(${name})
endfunction()
