# Run by CTest when it loads the tests (see qd_test in QdTargets.cmake): lists the cases of one GoogleTest
# program and writes a CTest file with one test per group of cases, so that a process is started per
# suite rather than per case.
#
# A group is one suite (filter "<Suite>.*"), named "<program>.<Suite>", or several small suites listed one
# after the other, gathered until they hold QD_GROUP_BUNDLE cases (at most QD_GROUP_CASES), named
# "<program>.<Suite>+<Suite>+..." (so that -R <Suite> still finds it). A suite with more than
# QD_GROUP_CASES cases is split into shards of at most that many, each named "<program>.<Suite>.<k>of<n>"
# with its cases given by name; the cases go to the shards in turn (the first to shard 1, the second to
# shard 2, ...), so that neighbouring cases of a table, which tend to cost alike, are spread. A case named
# in QD_GROUP_ALONE ("<Suite>.<Case>", or "<Suite>" for each of its cases) runs as a test of its own,
# "<program>.<Suite>.<Case>": the cases that are long by themselves, so that they start first and no
# group waits behind them. A suite left with a single case after that is named after the case too.
#
# A test's COST is its number of cases, and QD_GROUP_ALONE_COST for a case alone, so that on a first
# run (no times recorded yet) CTest starts the long cases and the large groups first; afterwards CTest
# orders the tests by the times it measured.
#
# Input variables (-D or set before include): QD_GROUP_EXE, QD_GROUP_PROGRAM, QD_GROUP_WORKDIR,
# QD_GROUP_OUT, QD_GROUP_CASES, QD_GROUP_BUNDLE, QD_GROUP_ALONE, QD_GROUP_TIMEOUT, QD_GROUP_TMP, QD_GROUP_LSAN,
# QD_GROUP_LOCK, QD_GROUP_LIST_TIMEOUT.

cmake_policy(PUSH)
cmake_policy(VERSION 3.20)

function(qd_group_quote out value)
  # A bracket argument that the value cannot close.
  set(eq "=")
  while(value MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${value}]${eq}]" PARENT_SCOPE)
endfunction()

function(qd_group_write_test file name filter count)
  qd_group_quote(qname "${name}")
  qd_group_quote(qexe "${QD_GROUP_EXE}")
  qd_group_quote(qfilter "--gtest_filter=${filter}")
  qd_group_quote(qdir "${QD_GROUP_WORKDIR}")
  qd_group_quote(qenv "TMPDIR=${QD_GROUP_TMP};XDG_STATE_HOME=${QD_GROUP_TMP}/state")
  qd_group_quote(qlsan "LSAN_OPTIONS=string_append::suppressions=${QD_GROUP_LSAN}")
  set(lock "")
  if(QD_GROUP_LOCK)
    set(lock " RESOURCE_LOCK ${QD_GROUP_LOCK}")
  endif()
  file(APPEND "${file}"
    "add_test(${qname} ${qexe} ${qfilter} --gtest_color=no)\n"
    "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY ${qdir} TIMEOUT ${QD_GROUP_TIMEOUT}"
    " LABELS ${QD_GROUP_PROGRAM} COST ${count} ENVIRONMENT ${qenv} ENVIRONMENT_MODIFICATION ${qlsan}"
    " FIXTURES_REQUIRED qd_tmp${lock})\n")
endfunction()

# Writes the bundle of whole suites gathered so far (variables of the caller's scope) and empties it.
macro(qd_group_flush_bundle)
  if(NOT bundle_name STREQUAL "")
    if(NOT bundle_left STREQUAL "")
      string(SUBSTRING "${bundle_left}" 1 -1 bundle_left)
      string(APPEND bundle_filter "-${bundle_left}")
    endif()
    qd_group_write_test("${out}" "${QD_GROUP_PROGRAM}.${bundle_name}" "${bundle_filter}" ${bundle_count})
  endif()
  set(bundle_name "")
  set(bundle_filter "")
  set(bundle_left "")
  set(bundle_count 0)
endmacro()

function(qd_group_discover)
  execute_process(
    COMMAND "${QD_GROUP_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${QD_GROUP_WORKDIR}"
    TIMEOUT ${QD_GROUP_LIST_TIMEOUT}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${QD_GROUP_EXE} failed (${result}):\n${listing}\n${errors}")
  endif()

  # Suites in the order listed, each with its cases. The lists are kept in variables named by an index,
  # since suite names hold characters ("/") that variable names may hold but lists split at ";" only.
  set(nsuites 0)
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "#.*$" "" bare "${line}")
    string(STRIP "${bare}" bare)
    if(line MATCHES "^[ ]")
      if(nsuites EQUAL 0 OR bare MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_|/DISABLED_")
        continue()
      endif()
      list(APPEND cases_${nsuites} "${bare}")
    else()
      string(REGEX REPLACE "\\.$" "" suite "${bare}")
      math(EXPR nsuites "${nsuites} + 1")
      set(suite_${nsuites} "${suite}")
      set(cases_${nsuites} "")
    endif()
  endforeach()

  set(out "${QD_GROUP_OUT}.new")
  file(WRITE "${out}" "# Written by QdTestGroups.cmake from ${QD_GROUP_EXE} --gtest_list_tests\n")
  set(total 0)
  set(bundle_name "")
  set(bundle_filter "")
  set(bundle_left "")
  set(bundle_count 0)
  foreach(i RANGE 1 ${nsuites})
    if(nsuites EQUAL 0)
      break()
    endif()
    set(suite "${suite_${i}}")
    set(cases "${cases_${i}}")
    list(LENGTH cases n)
    if(n EQUAL 0)
      continue()
    endif()
    math(EXPR total "${total} + ${n}")
    # The cases named alone ("<Suite>.<Case>", or "<Suite>" for all its cases) leave the suite's group.
    set(kept "")
    set(left "")
    foreach(c IN LISTS cases)
      if(suite IN_LIST QD_GROUP_ALONE OR "${suite}.${c}" IN_LIST QD_GROUP_ALONE)
        qd_group_write_test("${out}" "${QD_GROUP_PROGRAM}.${suite}.${c}" "${suite}.${c}" ${QD_GROUP_ALONE_COST})
        string(APPEND left ":${suite}.${c}")
      else()
        list(APPEND kept "${c}")
      endif()
    endforeach()
    set(cases "${kept}")
    list(LENGTH cases n)
    if(n EQUAL 0)
      continue()
    elseif(n EQUAL 1 AND NOT "${cases_${i}}" STREQUAL "${cases}")
      qd_group_write_test("${out}" "${QD_GROUP_PROGRAM}.${suite}.${cases}" "${suite}.${cases}" 1)
    elseif(n LESS_EQUAL QD_GROUP_CASES)
      # The whole suite but the cases that run alone, gathered with the suites listed before it while
      # the bundle stays within QD_GROUP_CASES cases.
      math(EXPR grown "${bundle_count} + ${n}")
      if(grown GREATER QD_GROUP_CASES)
        qd_group_flush_bundle()
      endif()
      if(bundle_name STREQUAL "")
        set(bundle_name "${suite}")
        set(bundle_filter "${suite}.*")
      else()
        string(APPEND bundle_name "+${suite}")
        string(APPEND bundle_filter ":${suite}.*")
      endif()
      string(APPEND bundle_left "${left}")
      math(EXPR bundle_count "${bundle_count} + ${n}")
      if(bundle_count GREATER_EQUAL QD_GROUP_BUNDLE)
        qd_group_flush_bundle()
      endif()
    else()
      math(EXPR shards "(${n} + ${QD_GROUP_CASES} - 1) / ${QD_GROUP_CASES}")
      foreach(k RANGE 1 ${shards})
        set(filter_${k} "")
        set(count_${k} 0)
      endforeach()
      set(k 1)
      foreach(c IN LISTS cases)
        if(filter_${k} STREQUAL "")
          set(filter_${k} "${suite}.${c}")
        else()
          string(APPEND filter_${k} ":${suite}.${c}")
        endif()
        math(EXPR count_${k} "${count_${k}} + 1")
        math(EXPR k "${k} % ${shards} + 1")
      endforeach()
      foreach(k RANGE 1 ${shards})
        qd_group_write_test("${out}" "${QD_GROUP_PROGRAM}.${suite}.${k}of${shards}" "${filter_${k}}" ${count_${k}})
      endforeach()
    endif()
  endforeach()
  qd_group_flush_bundle()
  if(total EQUAL 0)
    message(FATAL_ERROR "${QD_GROUP_EXE} lists no cases")
  endif()
  file(RENAME "${out}" "${QD_GROUP_OUT}")
endfunction()

qd_group_discover()
cmake_policy(POP)
