# Every test of the tree is registered through one of the two functions
# below, with its labels:
#   unit     a program whose cases run inside it (the store, the device
#            model, widgets in windows of its own): `ctest -L unit` runs them
#            all in seconds, the quick verdict
#   program  the whole program: cabdisplay or mvbsim started as processes
#            (an X server of the test's own, a socket, a keypad terminal)
#   timing   judges how long the display takes on the wall clock (a pause of
#            the poll, a key's answer), which a loaded machine can stretch;
#            the only tests that tools/run-ctest runs a second time, and only
#            when every assertion that failed is a bound of the time-bound
#            check, EXPECT_TIME_LE and its kin (tests/support/TimeBound.h)
#   disk     writes or copies hundreds of megabytes, or thousands of files
# A test carries unit or program, and timing or disk beside program where
# they hold. The configuration stops at a test without them, and at a
# GoogleTest program registered past these functions.
include_guard(GLOBAL)

# Stops the configuration unless `labels` is a sound set for `what`.
function(cabdisplay_check_labels what labels)
  set(CABDISPLAY_TEST_LABELS unit program timing disk)
  if(NOT labels)
    message(FATAL_ERROR "${what}: no label; give LABELS unit or program (and timing, disk)")
  endif()
  foreach(label IN LISTS labels)
    if(NOT label IN_LIST CABDISPLAY_TEST_LABELS)
      message(FATAL_ERROR "${what}: label \"${label}\" is none of ${CABDISPLAY_TEST_LABELS}")
    endif()
  endforeach()
  if(("unit" IN_LIST labels) STREQUAL ("program" IN_LIST labels))
    message(FATAL_ERROR "${what}: LABELS ${labels}: either unit or program")
  endif()
  if("unit" IN_LIST labels AND (("timing" IN_LIST labels) OR ("disk" IN_LIST labels)))
    message(FATAL_ERROR "${what}: LABELS ${labels}: a unit program neither times the display nor loads the disk")
  endif()
endfunction()

# Where ctest knows no times of an earlier run (a clean checkout), it starts
# the tests of higher COST first: the disk-heavy and timing runs, which take
# turns and so make the longest chain, then the other whole-program runs,
# then the unit programs, which fill the processors left. A registration may
# give its own COST.
function(cabdisplay_cost labels properties out)
  set(cost 0)
  if("program" IN_LIST labels)
    set(cost 100)
  endif()
  if("timing" IN_LIST labels)
    set(cost 200)
  endif()
  if("disk" IN_LIST labels)
    set(cost 300)
  endif()
  if("COST" IN_LIST properties)
    set(cost "")
  endif()
  set(${out} "${cost}" PARENT_SCOPE)
endfunction()

# cabdisplay_add_test(NAME <name> LABELS <label>... COMMAND <command> [<arg>...]
#                     [WORKING_DIRECTORY <dir>] [LOCKS <lock>...] [PROPERTIES <property> <value>...])
# add_test with the test's labels, the resource locks it holds while it
# runs (ctest runs no two tests that share one at once) and further
# properties.
function(cabdisplay_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;WORKING_DIRECTORY" "LABELS;LOCKS;COMMAND;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "cabdisplay_add_test: NAME, LABELS and COMMAND, not: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  cabdisplay_check_labels("test ${arg_NAME}" "${arg_LABELS}")
  set(where)
  if(arg_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND} ${where})
  cabdisplay_cost("${arg_LABELS}" "${arg_PROPERTIES}" cost)
  if(NOT cost STREQUAL "")
    set_tests_properties(${arg_NAME} PROPERTIES COST ${cost})
  endif()
  set_tests_properties(${arg_NAME} PROPERTIES LABELS "${arg_LABELS}" ${arg_PROPERTIES})
  if(arg_LOCKS)
    set_tests_properties(${arg_NAME} PROPERTIES RESOURCE_LOCK "${arg_LOCKS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY CABDISPLAY_LABELLED_TESTS "${arg_NAME}")
endfunction()

# cabdisplay_discover_tests(<target> LABELS <label>... [LOCKS <lock>...]
#                           [PROPERTIES <property> <value>...]
#                           <further options of gtest_discover_tests>...)
# gtest_discover_tests with every case's labels and locks: they are set by a
# file of this function that ctest reads after the cases' own
# (gtest_discover_tests passes a property's value on word by word, so it
# could carry one label or lock alone).
function(cabdisplay_discover_tests target)
  set(flags NO_PRETTY_TYPES NO_PRETTY_VALUES)
  set(values TEST_PREFIX TEST_SUFFIX WORKING_DIRECTORY DISCOVERY_TIMEOUT DISCOVERY_MODE XML_OUTPUT_DIR TEST_FILTER)
  cmake_parse_arguments(PARSE_ARGV 1 arg "${flags}" "${values}" "LABELS;LOCKS;PROPERTIES;EXTRA_ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "cabdisplay_discover_tests(${target}): unknown ${arg_UNPARSED_ARGUMENTS}")
  endif()
  cabdisplay_check_labels("GoogleTest program ${target}" "${arg_LABELS}")
  # A timing case writes GoogleTest's record of its own failures (a file
  # named after the case, written at its end), from which tools/run-ctest
  # tells a missed time bound from any other failure.
  if("timing" IN_LIST arg_LABELS AND NOT arg_XML_OUTPUT_DIR)
    set(arg_XML_OUTPUT_DIR "${CMAKE_BINARY_DIR}/timing-records")
  endif()
  set(options)
  foreach(flag IN LISTS flags)
    if(arg_${flag})
      list(APPEND options ${flag})
    endif()
  endforeach()
  foreach(name IN LISTS values ITEMS PROPERTIES EXTRA_ARGS)
    if(DEFINED arg_${name})
      list(APPEND options ${name} ${arg_${name}})
    endif()
  endforeach()
  # A program may be registered more than once (its cases split by a
  # filter): each registration has its own list of cases.
  get_property(count GLOBAL PROPERTY CABDISPLAY_REGISTRATIONS_${target})
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY CABDISPLAY_REGISTRATIONS_${target} ${count})
  set(list ${target}_TESTS)
  if(count GREATER 1)
    set(list ${target}_TESTS_${count})
  endif()
  get_property(before DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  gtest_discover_tests(${target} ${options} TEST_LIST ${list})
  get_property(after DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  if(before)
    list(REMOVE_ITEM after ${before})
  endif()
  cabdisplay_cost("${arg_LABELS}" "${arg_PROPERTIES}" cost)
  if(NOT cost STREQUAL "")
    set(cost " COST ${cost}")
  endif()
  if(arg_LOCKS)
    string(APPEND cost " RESOURCE_LOCK \"${arg_LOCKS}\"")
  endif()
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels_${count}.cmake")
  file(WRITE "${labels_file}"
       "# The labels of ${target}'s cases (written by tests/TestLabels.cmake).\n"
       "if(${list})\n"
       "  set_tests_properties(\${${list}} PROPERTIES LABELS \"${arg_LABELS}\"${cost})\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
  set_property(GLOBAL APPEND PROPERTY CABDISPLAY_LABELLED_INCLUDES ${after} "${labels_file}")
endfunction()

# At the end of the configuration: every test of every folder labelled, and
# no list of cases read by ctest that these functions did not label.
function(cabdisplay_check_all_tests dir)
  get_property(tests DIRECTORY "${dir}" PROPERTY TESTS)
  get_property(labelled GLOBAL PROPERTY CABDISPLAY_LABELLED_TESTS)
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST labelled)
      message(FATAL_ERROR "${dir}/CMakeLists.txt: test ${test} has no labels: "
                          "register it with cabdisplay_add_test (tests/TestLabels.cmake)")
    endif()
  endforeach()
  get_property(includes DIRECTORY "${dir}" PROPERTY TEST_INCLUDE_FILES)
  get_property(labelled GLOBAL PROPERTY CABDISPLAY_LABELLED_INCLUDES)
  foreach(include IN LISTS includes)
    if(NOT include IN_LIST labelled)
      message(FATAL_ERROR "${dir}/CMakeLists.txt: tests read from ${include} have no labels: "
                          "register GoogleTest programs with cabdisplay_discover_tests (tests/TestLabels.cmake)")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cabdisplay_check_all_tests("${subdir}")
  endforeach()
endfunction()
# (CMake before 3.19 cannot put off a call: there tools/run-ctest alone
# finds a test without labels.)
if(NOT CMAKE_VERSION VERSION_LESS 3.19)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL cabdisplay_check_all_tests "${CMAKE_SOURCE_DIR}")
endif()
