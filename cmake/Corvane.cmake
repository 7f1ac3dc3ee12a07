# Target helpers: a library per folder, a test executable per test folder, a program per benchmark.

# corvane_library(name folder deps...): a shared library from folder/*.cpp, header-only when there are none.
function(corvane_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${name} SHARED ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# corvane_test(folder libs...): folder/*.cpp as one GoogleTest program, registered with CTest.
# Skipped while the folder has no sources.
function(corvane_test folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REGEX REPLACE "^tests/" "" rel ${folder})
  string(REPLACE "/" "_" name ${rel})
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE corvane_testing ${ARGN} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name}_tests)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "CORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};CORVANE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# Every bench/*.cpp becomes its own Google Benchmark program.
function(corvane_benches root)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  foreach(f ${all})
    get_filename_component(n ${f} NAME_WE)
    add_executable(bench_${n} ${f})
    target_link_libraries(bench_${n} PRIVATE corvane_core lumo_asset lumo_localization lumo_audio lumo_timer lumo_tween
      corvane_startup benchmark::benchmark_main)
  endforeach()
endfunction()
