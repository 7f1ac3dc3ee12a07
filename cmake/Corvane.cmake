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

# Shared test helpers (loopback servers, temporary folders, frame stepping).
function(corvane_test_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC corvane_engine GTest::gtest GTest::gmock Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE corvane_engine GTest::gtest GTest::gmock Threads::Threads)
  endif()
  target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
endfunction()

# Every folder under root (but common/) holding *.cpp becomes <path>_tests, linked with
# everything and registered with CTest as one test.
function(corvane_tests_under root)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  set(dirs)
  foreach(f ${all})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${root} ${d})
    if(rel STREQUAL "common")
      continue()
    endif()
    string(REPLACE "/" "_" name ${rel})
    file(GLOB sources CONFIGURE_DEPENDS ${d}/*.cpp)
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE corvane_testing corvane_core lumo_asset lumo_localization
      lumo_audio corvane_startup GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name}_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "CORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};CORVANE_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()

# Every bench/*.cpp becomes its own Google Benchmark program.
function(corvane_benches root)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  foreach(f ${all})
    get_filename_component(n ${f} NAME_WE)
    add_executable(bench_${n} ${f})
    target_link_libraries(bench_${n} PRIVATE corvane_core lumo_asset lumo_localization lumo_audio
      corvane_startup benchmark::benchmark_main)
  endforeach()
endfunction()
