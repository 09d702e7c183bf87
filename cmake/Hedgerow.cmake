# Shared compile settings and helpers for every Hedgerow target.

# Lockstep arithmetic: plain IEEE single and double on SSE2, no contraction
# into fused multiply-adds, no fast-math.
set(HG_COMMON_FLAGS -ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(HG_SANITIZE)
  set(HG_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  # -O1 keeps the sanitizer suite quick enough for CI.
  add_compile_options(${HG_SAN_FLAGS} -O1)
  add_link_options(${HG_SAN_FLAGS})
endif()

if(HG_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_compile_options(${HG_COMMON_FLAGS})

# The generated data set that tests and the game read (make data writes it).
set(HG_DATA_DIR "${PROJECT_SOURCE_DIR}/build/data" CACHE PATH "Generated game data folder")
include_directories(${PROJECT_SOURCE_DIR}/src)

# hg_library(<name> DEPS <libs...> SOURCES <files...>)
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
endfunction()

# hg_test(<name> LIBS <libs...> SOURCES <files...>): one GoogleTest executable,
# its cases discovered when ctest runs (not at build time).
function(hg_test name)
  cmake_parse_arguments(A "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    HG_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HG_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    # One value per property: a list here would be split on its way to ctest.
    PROPERTIES ENVIRONMENT "HEDGEROW_NO_DIALOGS=1"
               ENVIRONMENT_MODIFICATION "HEDGEROW_DATA_DIR=set:${HG_DATA_DIR}")
endfunction()

# hg_fuzzer(<name> LIBS <libs...> SOURCES <files...>)
function(hg_fuzzer name)
  cmake_parse_arguments(A "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS} -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  # scripts/run-fuzzers runs every build/fuzz/fuzz_* it finds.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()
