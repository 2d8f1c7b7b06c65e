# Lists the suites of one GoogleTest program and writes a ctest file with one test per suite:
#   <area>.<Suite>, running the program once with a filter for exactly that suite's instances.
# Run after linking (cmake -D EXE=... -D CONFIG=... -D OUT=... -P) or included by ctest with the same
# variables set. CONFIG (orvanta_write_suite_config) gives SUITE_AREA, SUITE_WORKDIR, SUITE_ENV, SUITE_WAITING,
# SUITE_SERIAL, SUITE_EXTRA and SUITE_ENV_<test>.
#
# GoogleTest names a suite "Suite", "Prefix/Suite" (value-parameterised), "Suite/0" (typed) or
# "Prefix/Suite/0"; all instances of one suite are one ctest test.

include(${CONFIG})

# Run by the build, a failure fails the link step; read by ctest, it becomes a failing test, so that the
# other programs' suites still run.
macro(listing_failed text)
  if(CMAKE_SCRIPT_MODE_FILE)
    message(FATAL_ERROR "${text}")
  endif()
  message(WARNING "${text}")
  string(REPLACE "\n" " " comment "${text}")
  file(WRITE ${OUT} "# ${comment}\nadd_test([==[${SUITE_AREA}.LISTING_FAILED]==] [==[${SUITE_CMAKE}]==] -E false)\n")
  return()
endmacro()

execute_process(
  COMMAND ${SUITE_CMAKE} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS=
          ${EXE} --gtest_list_tests
  WORKING_DIRECTORY ${SUITE_WORKDIR}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  listing_failed("${EXE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# Only names matter: list separators and brackets of printed parameters must not split or join lines.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "<" listing "${listing}")
string(REPLACE "]" ">" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(full ${CMAKE_MATCH_1})
    string(REPLACE "/" ";" parts ${full})
    set(base "")
    foreach(part IN LISTS parts)
      if(NOT part MATCHES "^[0-9]+$")
        set(base ${part})
      endif()
    endforeach()
    if(base STREQUAL "")
      listing_failed("${EXE}: cannot name the suite ${full}")
    endif()
    list(APPEND suites ${base})
    if(NOT DEFINED cases_${base})
      set(cases_${base} 0)
    endif()
    list(APPEND filter_${base} "${full}.*")
    set(current ${base})
  elseif(line MATCHES "^  [A-Za-z0-9_/]" AND NOT current STREQUAL "")
    math(EXPR cases_${current} "${cases_${current}} + 1")
  elseif(NOT line STREQUAL "")
    listing_failed("${EXE}: unexpected line in its test list: ${line}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(suites STREQUAL "")
  listing_failed("${EXE} lists no test")
endif()

set(names "")
set(text "")
foreach(suite IN LISTS suites)
  if(NOT cases_${suite})
    listing_failed("${EXE}: the suite ${suite} lists no test")
  endif()
  set(name ${SUITE_AREA}.${suite})
  list(APPEND names ${name})
  list(JOIN filter_${suite} ":" filter)
  set(env "${SUITE_ENV}")
  list(FIND SUITE_EXTRA ${name} extra)
  if(extra GREATER -1)
    list(APPEND env ${SUITE_ENV_${name}})
  endif()
  string(APPEND text "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
                     "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${SUITE_WORKDIR}]==] "
                     "ENVIRONMENT [==[${env}]==]")
  # A suite that computes takes four ctest slots; one that waits on a server or a stream's pace, one.
  list(FIND SUITE_WAITING ${name} waiting)
  if(waiting EQUAL -1)
    string(APPEND text " PROCESSORS 4")
  endif()
  list(FIND SUITE_SERIAL ${name} serial)
  if(serial GREATER -1)
    string(APPEND text " RUN_SERIAL TRUE")
  endif()
  string(APPEND text ")\n")
endforeach()

# Settings for a suite that does not exist are a mistake (a renamed suite), not something to skip.
foreach(name IN LISTS SUITE_EXTRA SUITE_WAITING SUITE_SERIAL)
  list(FIND names ${name} known)
  if(name MATCHES "^${SUITE_AREA}[.]" AND known EQUAL -1)
    listing_failed("${EXE} has no suite for the test ${name} named in tests/")
  endif()
endforeach()

file(WRITE ${OUT}.new "${text}")
file(RENAME ${OUT}.new ${OUT})
