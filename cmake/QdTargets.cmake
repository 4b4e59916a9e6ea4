# Common settings and the three helpers every folder uses:
#   qd_library(name SOURCES ... [LINKS ...] [INCLUDES ...])   shared library lib<name>.so
#   qd_program(name SOURCES ... [LINKS ...])                    executable
#   qd_test(name SOURCES ... [LINKS ...])                       GoogleTest program, each case a CTest test
#   qd_bench(name SOURCES ... [LINKS ...])                      Google Benchmark program (QD_BENCH only)

# A result a writer or saver gives ([[nodiscard]]: an export's whole-or-not, a save's success) is read by every
# caller: one that drops it fails the build, so a new caller cannot leave a refusal or a failed save untold.
set(QD_WARNINGS -Wall -Wextra -Werror=unused-result)
# GCC 12 reports impossible overlaps inside its own inlined std::string copies once optimised
# (-Wrestrict on char_traits' memcpy); the warning says nothing about this code, so it is off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QD_WARNINGS -Wno-restrict)
endif()
# Clang warns where the layer's class library follows the class library it stands in for by design: a
# control's Create hides the window's, the class-record macros declare an override without the word, a
# handle getter answers for a null object (GetSafeHmenu), a record whose table of virtual operations is
# fixed has no virtual destructor (CRingArray); and at the GCC-only diagnostic a layer header turns on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND QD_WARNINGS -Wno-overloaded-virtual -Wno-inconsistent-missing-override -Wno-undefined-bool-conversion
       -Wno-delete-non-abstract-non-virtual-dtor -Wno-unknown-warning-option)
endif()
# A float field holds a typed or stored decimal only nearly; where the system's own code takes one into
# double arithmetic it says how (include/decimalword.h: DecimalValue or BinaryWidened). Clang names every
# place that does not; scripts/test refuses them (scripts/lib/check-widening) whatever the compiler.
set(QD_SYSTEM_WARNINGS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND QD_SYSTEM_WARNINGS -Wdouble-promotion)
endif()
# The test peers under testing/ are not the system's code.
function(qd_system_warnings target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "^testing(/|$)")
    target_compile_options(${target} PRIVATE ${QD_SYSTEM_WARNINGS})
  endif()
endfunction()
# The alignment check stays off: the file and device records are packed as the controllers and stored
# files expect, so the points inside a figure record (and the doubles of other packed records) lie at odd
# offsets, and even constructing such a record runs the point constructor there; x86-64 reads and
# writes unaligned doubles correctly.
# A float or double converted to an integer it does not fit is undefined; the check of it is not part
# of the undefined group, so it is asked for by name and, like the group, ends the program where it
# fires: a speed, power or count past its word fails the test that writes it.
set(QD_SANITIZERS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=alignment
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)

function(qd_common target)
  target_compile_options(${target} PRIVATE ${QD_WARNINGS})
  if(QD_SANITIZE)
    target_compile_options(${target} PRIVATE ${QD_SANITIZERS})
    target_link_options(${target} PRIVATE ${QD_SANITIZERS})
  endif()
endfunction()

function(qd_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;INCLUDES;PRIVATE_LINKS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  qd_common(${name})
  qd_system_warnings(${name})
  # A missing symbol is a link error. Clang's sanitizer runtime is linked into the programs only, so its
  # sanitized libraries leave the runtime's symbols to the program that loads them.
  if(NOT (QD_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  if(A_INCLUDES)
    target_include_directories(${name} PUBLIC ${A_INCLUDES})
  endif()
  if(A_LINKS)
    target_link_libraries(${name} PUBLIC ${A_LINKS})
  endif()
  if(A_PRIVATE_LINKS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LINKS})
  endif()
endfunction()

function(qd_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qd_common(${name})
  qd_system_warnings(${name})
  if(A_LINKS)
    target_link_libraries(${name} PRIVATE ${A_LINKS})
  endif()
endfunction()

# The cases of each GoogleTest program are grouped into CTest tests (cmake/QdTestGroups.cmake) labelled
# with the program's name, so that `ctest -j` spreads the groups over the cores while a process is started
# per group, not per case (under the sanitizers the start of a process costs more than most cases). A
# group is a suite, "<program>.<Suite>", or small suites listed one after the other gathered up to
# QD_TEST_GROUP_BUNDLE cases, "<program>.<Suite>+<Suite>+..."; a suite of more cases than
# QD_TEST_GROUP_CASES is split into shards (GROUP_CASES sets that number for one program); ALONE names the
# cases ("<Suite>.<Case>", or a suite for all its cases) that are long enough by themselves to run one a
# process and to start first. The cases are listed when CTest starts, not at build time: a program is
# listed again once it has been rebuilt. The limit holds for the slowest group with the sanitizers and the
# machine overbooked three times.
set(QD_TEST_TIMEOUT 300 CACHE STRING "Time limit of one test (a suite or shard of cases) in seconds")
set(QD_TEST_GROUP_CASES 40 CACHE STRING "Most cases run in one process before a suite is split into shards")
set(QD_TEST_GROUP_BUNDLE 16 CACHE STRING "Cases up to which small suites are gathered into one process")
# Every test writes its temporary files below one temporary folder of the build's own (TMPDIR), which
# the test run makes first and removes when its last test has ended (the fixture qd_tmp, see
# qd_test_fixtures), so a run leaves nothing behind. It lies in the system's temporary folder under a
# short name taken from the build folder: several stored records hold folder names in fields of a fixed
# width, so the tests' program folders must not grow with the depth of the checkout. The user's state
# folder (XDG_STATE_HOME, where a save written into a file keeps the old bytes it cannot keep beside the
# file) lies in the same folder, so that no test writes into the home folder. The leak checker
# takes the suppressions of the outside libraries from one file.
string(MD5 QD_TEST_TMP_ID "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${QD_TEST_TMP_ID}" 0 10 QD_TEST_TMP_ID)
set(QD_TEST_TMP /tmp/qd-${QD_TEST_TMP_ID})
set(QD_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/testing/lsan.supp)
set(QD_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QdTestGroups.cmake)

# The tests that make and remove the temporary folder; called once where testing is enabled.
function(qd_test_fixtures)
  add_test(NAME qd_tmp_make COMMAND ${CMAKE_COMMAND} -E make_directory ${QD_TEST_TMP})
  add_test(NAME qd_tmp_remove COMMAND ${CMAKE_COMMAND} -E rm -rf ${QD_TEST_TMP})
  set_tests_properties(qd_tmp_make PROPERTIES FIXTURES_SETUP qd_tmp)
  set_tests_properties(qd_tmp_remove PROPERTIES FIXTURES_CLEANUP qd_tmp)
endfunction()

# Sets the test environment on tests that are not GoogleTest programs (the demonstrations).
function(qd_test_environment)
  # They are long: they start first, with the cases that run alone.
  set_tests_properties(${ARGN} PROPERTIES COST 1000 ENVIRONMENT "TMPDIR=${QD_TEST_TMP};XDG_STATE_HOME=${QD_TEST_TMP}/state"
                       ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=string_append::suppressions=${QD_LSAN_SUPPRESSIONS}"
                       FIXTURES_REQUIRED qd_tmp)
endfunction()

# LOCK names a resource that the program's tests take one at a time (CTest's RESOURCE_LOCK): the cases of
# the connection library find their simulated controllers by broadcast on the controllers' fixed port, so
# two of them at once see each other's controllers.
function(qd_test name)
  if(NOT QD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "LOCK;GROUP_CASES" "SOURCES;LINKS;ALONE" ${ARGN})
  if(NOT A_GROUP_CASES)
    set(A_GROUP_CASES ${QD_TEST_GROUP_CASES})
  endif()
  add_executable(${name} ${A_SOURCES})
  qd_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Fixtures are read from the source tree; tests write only below their own temporary folders.
  target_compile_definitions(${name} PRIVATE QD_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testing/support)
  # CTest reads the include file when it starts: it lists the program's cases again when the program, the
  # include file (after a configure) or the grouping script is newer than the list, then reads the list.
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups")
  string(REPLACE ";" " " alone "${A_ALONE}")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(QD_GROUP_EXE [==[$<TARGET_FILE:${name}>]==])
set(QD_GROUP_OUT [==[${base}_tests.cmake]==])
if(NOT EXISTS \"\${QD_GROUP_EXE}\")
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS \"\${QD_GROUP_OUT}\" OR NOT \"\${QD_GROUP_OUT}\" IS_NEWER_THAN \"\${QD_GROUP_EXE}\" OR
   NOT \"\${QD_GROUP_OUT}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
   NOT \"\${QD_GROUP_OUT}\" IS_NEWER_THAN [==[${QD_TEST_GROUPS_SCRIPT}]==])
  set(QD_GROUP_PROGRAM [==[${name}]==])
  set(QD_GROUP_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(QD_GROUP_CASES ${A_GROUP_CASES})
  set(QD_GROUP_BUNDLE ${QD_TEST_GROUP_BUNDLE})
  separate_arguments(QD_GROUP_ALONE UNIX_COMMAND [==[${alone}]==])
  set(QD_GROUP_TIMEOUT ${QD_TEST_TIMEOUT})
  set(QD_GROUP_TMP [==[${QD_TEST_TMP}]==])
  set(QD_GROUP_LSAN [==[${QD_LSAN_SUPPRESSIONS}]==])
  set(QD_GROUP_LOCK [==[${A_LOCK}]==])
  set(QD_GROUP_ALONE_COST 1000)
  set(QD_GROUP_LIST_TIMEOUT 120)
  include([==[${QD_TEST_GROUPS_SCRIPT}]==])
endif()
include(\"\${QD_GROUP_OUT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# Says at configure time that a benchmark is left out because the peer it compares with is missing.
function(qd_bench_skipped name package)
  message(STATUS "Benchmark ${name} left out: ${package} is missing (scripts/install-deps --bench)")
endfunction()

function(qd_bench name)
  if(NOT QD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QD_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark)
  # benchpair.h: the project's work and its peer timed in turns within one row.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testing/support)
endfunction()
