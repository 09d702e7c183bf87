# Run by CTest before the tests (see hg_test in Hedgerow.cmake): lists the
# suites of a GoogleTest executable and writes the CTest tests for them into
# OUT. A suite runs as one test, in one process, so that what its tests set
# up (the data set, a window, the kit) is set up once a process and not once
# a test; the suites in ALONE (or all, for ALONE "*") run a process a test,
# side by side. Every process writes its results as XML into RESULTS, which
# scripts/run-tests reads to count the tests one by one.
#
# Inputs: EXE, NAME (the executable's name), WORKDIR, OUT, RESULTS, ALONE,
# ENV (the environment, ";" as "\;"), ENV_MOD (likewise), LOCK.

execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_error
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  # The listing failed: a test that fails says so instead of no tests.
  string(REPLACE "]=]" "" listing_error "${listing_error}")
  file(WRITE "${OUT}" "add_test([=[${NAME}.list]=] \"${CMAKE_COMMAND}\" -E false)\n"
    "set_tests_properties([=[${NAME}.list]=] PROPERTIES FAIL_REGULAR_EXPRESSION [=[.]=])\n"
    "message(WARNING [=[${EXE} --gtest_list_tests: ${status} ${listing_error}]=])\n")
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # "Suite." or "Suite.  # TypeParam = ..."; "  Test" or "  Test  # GetParam() = ...".
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(tests_${key})
  elseif(line MATCHES "^  ([^ #]+)( .*)?$")
    list(APPEND tests_${key} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(text "")
set(props "WORKING_DIRECTORY [==[${WORKDIR}]==]")
if(ENV)
  string(APPEND props " ENVIRONMENT [==[${ENV}]==]")
endif()
if(ENV_MOD)
  string(APPEND props " ENVIRONMENT_MODIFICATION [==[${ENV_MOD}]==]")
endif()
if(LOCK)
  string(APPEND props " RESOURCE_LOCK [==[${LOCK}]==]")
endif()
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(FIND ALONE "${suite}" alone)
  if(ALONE STREQUAL "*" OR alone GREATER -1)
    set(names)
    foreach(test IN LISTS tests_${key})
      list(APPEND names "${suite}.${test}")
    endforeach()
    set(each TRUE)
  else()
    set(names "${suite}")
    set(each FALSE)
  endif()
  foreach(name IN LISTS names)
    if(each)
      set(filter "${name}")
      # A skip shows as the test's own result.
      set(skip " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    else()
      set(filter "${suite}.*")
      # Not here: one skipped test would hide the others' results.
      set(skip "")
    endif()
    string(MAKE_C_IDENTIFIER "${name}" file)
    string(APPEND text
      "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==] "
      "[==[--gtest_output=xml:${RESULTS}/${NAME}/${file}.xml]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES ${props}${skip})\n")
  endforeach()
endforeach()
file(WRITE "${OUT}" "${text}")
