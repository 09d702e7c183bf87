# Shared compile settings and helpers for every Hedgerow target.

# Lockstep arithmetic: plain IEEE single and double on SSE2, no contraction
# into fused multiply-adds, no fast-math.
set(HG_COMMON_FLAGS -ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(HG_SANITIZE)
  set(HG_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  # -O1 keeps the sanitizer suite quick enough for CI; the reports need
  # only file and line, and full debug information costs a quarter of the
  # build.
  add_compile_options(${HG_SAN_FLAGS} -O1 $<IF:$<CXX_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
  add_link_options(${HG_SAN_FLAGS})
endif()

# lld links the large test programs in a third of the time the default
# linker takes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld HG_HAS_LLD)
if(HG_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(${HG_COMMON_FLAGS})

# Warnings are errors in the project's own code, so that none comes back
# (hg_own_warnings_as_errors); code taken from elsewhere keeps its warnings.
option(HG_WERROR "Treat warnings in the project's own code as errors" ON)

# Unity builds: every target made from here on compiles its sources eight to
# a unit, which parses the headers they share once a unit instead of once a
# source (HG_UNITY=OFF: one by one). Names a source keeps to itself must then
# be unique in its target: scripts/check-unit-names, the test build.unit_names.
option(HG_UNITY "Compile each target's sources several to a unit" ON)
if(HG_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# The fuzzers' coverage (libFuzzer's hooks on every edge and comparison)
# goes only where a fuzz target runs: each library has a copy compiled with
# it, <name>_cov, built only for the fuzz targets that link it. The tests and
# the tools run on the plain libraries, a quarter less CPU under the
# sanitizers, which every program keeps.
set(HG_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)

# hg_with_coverage(<var> <libs...>): the libraries, each replaced by its copy
# with the fuzzers' coverage where it has one.
function(hg_with_coverage var)
  set(out)
  foreach(lib IN LISTS ARGN)
    if(HG_FUZZ AND TARGET ${lib}_cov)
      list(APPEND out ${lib}_cov)
    else()
      list(APPEND out ${lib})
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# The generated data set that tests and the game read (make data writes it).
set(HG_DATA_DIR "${PROJECT_SOURCE_DIR}/build/data" CACHE PATH "Generated game data folder")
include_directories(${PROJECT_SOURCE_DIR}/src)

# hg_library(<name> DEPS <libs...> SOURCES <files...>)
# With the fuzzers, its copy <name>_cov too (see HG_FUZZ_COVERAGE).
function(hg_library name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  if(A_SOURCES)
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    # A subsystem with no code yet still holds its place in the layering.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  if(HG_FUZZ)
    hg_with_coverage(cov_deps ${A_DEPS})
    if(A_SOURCES)
      add_library(${name}_cov STATIC EXCLUDE_FROM_ALL ${A_SOURCES})
      target_compile_options(${name}_cov PRIVATE ${HG_FUZZ_COVERAGE})
      target_link_libraries(${name}_cov PUBLIC ${cov_deps})
    else()
      add_library(${name}_cov INTERFACE)
      target_link_libraries(${name}_cov INTERFACE ${cov_deps})
    endif()
  endif()
endfunction()

# hg_test(<name> LIBS <libs...> SOURCES <files...> [ALONE <suites...>|*])
# One GoogleTest executable, its tests listed when CTest runs (not at build
# time): see hg_test_suites.
function(hg_test name)
  cmake_parse_arguments(A "" "" "LIBS;SOURCES;ALONE" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    HG_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HG_BINARY_DIR="${PROJECT_BINARY_DIR}")
  hg_test_suites(${name} ALONE ${A_ALONE})
endfunction()

# hg_test_suites(<target> [ALONE <suites...>|*] [ENVIRONMENT <vars...>] [RESOURCE_LOCK <name>])
# The CTest tests of a GoogleTest executable, listed when CTest runs: a test
# a suite, its tests in one process, which sets up what they share once; the
# suites in ALONE (all for "*") a test a process, to run side by side. Each
# process writes its results as XML under Testing/gtest, where
# scripts/run-tests counts them test by test. They carry no COST: CTest then
# starts the longest first by the times it measured in the tree's earlier
# runs (a COST would override those), or in a fresh tree by tests/costs.
function(hg_test_suites target)
  cmake_parse_arguments(A "" "RESOURCE_LOCK" "ALONE;ENVIRONMENT" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(env "HEDGEROW_NO_DIALOGS=1" ${A_ENVIRONMENT})
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${base}_suites.cmake]==] OR\n"
    "     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[${PROJECT_SOURCE_DIR}/cmake/HgTestSuites.cmake]==])\n"
    "    set(EXE [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(NAME [==[${target}]==])\n"
    "    set(WORKDIR [==[${PROJECT_BINARY_DIR}]==])\n"
    "    set(OUT [==[${base}_suites.cmake]==])\n"
    "    set(RESULTS [==[${PROJECT_BINARY_DIR}/Testing/gtest]==])\n"
    "    set(ALONE [==[${A_ALONE}]==])\n"
    "    set(ENV [==[${env}]==])\n"
    "    set(ENV_MOD [==[HEDGEROW_DATA_DIR=set:${HG_DATA_DIR}]==])\n"
    "    set(LOCK [==[${A_RESOURCE_LOCK}]==])\n"
    "    include([==[${PROJECT_SOURCE_DIR}/cmake/HgTestSuites.cmake]==])\n"
    "  endif()\n"
    "  include([==[${base}_suites.cmake]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# hg_fuzzer(<name> LIBS <libs...> SOURCES <files...>)
# A libFuzzer target on the libraries' copies with the fuzzers' coverage, and
# its CTest test fuzz.<name>: the target run over its corpus for FUZZ_SECONDS
# (scripts/fuzz-target), one core all that time.
function(hg_fuzzer name)
  cmake_parse_arguments(A "" "" "LIBS;SOURCES" ${ARGN})
  hg_with_coverage(libs ${A_LIBS})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${libs} -fsanitize=fuzzer)
  # tests/ for the harnesses' one bind of the game's battle (battle/game_battle_bound.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/tests)
  # scripts/run-fuzzers runs every build/fuzz/fuzz_* it finds.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  if(HG_TESTS)
    add_test(NAME fuzz.${name}
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-target ${PROJECT_BINARY_DIR} $<TARGET_FILE:${name}>)
    set_tests_properties(fuzz.${name} PROPERTIES PROCESSORS 1 LABELS fuzz)
  endif()
endfunction()

# hg_unit_manifest(<file>): a line a target, its name and its sources (";"
# between them), for scripts/check-unit-names. Called at the end of the
# top-level list, when every target is there.
# hg_all_targets(<var>): every target the build defines, directory by
# directory from the top.
function(hg_all_targets var)
  set(dirs "${PROJECT_SOURCE_DIR}")
  set(all)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# hg_code_targets(<var>): every target that compiles code.
function(hg_code_targets var)
  hg_all_targets(all)
  set(code)
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND code ${target})
    endif()
  endforeach()
  set(${var} ${code} PARENT_SCOPE)
endfunction()

function(hg_unit_manifest file)
  set(text "")
  hg_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(files)
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      list(APPEND files "${path}")
    endforeach()
    string(APPEND text "${target}\t${files}\n")
  endforeach()
  file(WRITE "${file}.new" "${text}")
  file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.new")
endfunction()

# hg_after_layers(): every target that compiles code, but the check's own,
# waits for the layers' check (hg_layers, tools/CMakeLists.txt), so that a
# wrong include or link stops the build before anything compiles. Called at
# the end of the top-level list, when every target is there.
function(hg_after_layers)
  hg_code_targets(targets)
  foreach(target IN LISTS targets)
    if(NOT target MATCHES "^hglayers(_check)?$")
      add_dependencies(${target} hg_layers)
    endif()
  endforeach()
endfunction()

# hg_own_warnings_as_errors(): -Werror on every target that compiles code
# from the project's own folders (with HG_WERROR). Called at the end of the
# top-level list, when every target is there.
function(hg_own_warnings_as_errors)
  if(NOT HG_WERROR)
    return()
  endif()
  hg_code_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(own IN ITEMS src tools tests bench fuzz)
      cmake_path(APPEND PROJECT_SOURCE_DIR "${own}" OUTPUT_VARIABLE own_dir)
      cmake_path(IS_PREFIX own_dir "${source_dir}" NORMALIZE inside)
      if(inside)
        target_compile_options(${target} PRIVATE -Werror)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()
