# Common settings and the three helpers every folder uses:
#   qd_library(name SOURCES ... [LINKS ...] [INCLUDES ...])   shared library lib<name>.so
#   qd_program(name SOURCES ... [LINKS ...])                    executable
#   qd_test(name SOURCES ... [LINKS ...])                       GoogleTest program registered with CTest
#   qd_bench(name SOURCES ... [LINKS ...])                      Google Benchmark program (QD_BENCH only)

set(QD_WARNINGS -Wall -Wextra)
# GCC 12 reports impossible overlaps inside its own inlined std::string copies once optimised
# (-Wrestrict on char_traits' memcpy); the warning says nothing about this code, so it is off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QD_WARNINGS -Wno-restrict)
endif()
# The alignment check stays off: the file and device records are packed as the controllers and stored
# files expect, so the points inside a figure record (and the doubles of other packed records) lie at odd
# offsets, and even constructing such a record runs the point constructor there; x86-64 reads and
# writes unaligned doubles correctly.
set(QD_SANITIZERS -fsanitize=address,undefined -fno-sanitize=alignment -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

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
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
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
  if(A_LINKS)
    target_link_libraries(${name} PRIVATE ${A_LINKS})
  endif()
endfunction()

function(qd_test name)
  if(NOT QD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qd_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Fixtures are read from the source tree; tests write only below their own temporary folders.
  target_compile_definitions(${name} PRIVATE QD_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 180)
endfunction()

function(qd_bench name)
  if(NOT QD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QD_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark)
endfunction()
