# cvn_add_library(<name> DIRS <dir>... [LINKS <target>...])
# Builds a static library from every .cpp file in the given folders (found
# anew whenever a file is added) and exports those folders as include paths.
# A folder set without sources yet becomes an interface library, so that the
# project configures while parts of it are still being written.
function(cvn_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources "")
  set(includes "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
    list(APPEND includes ${dir})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${includes})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${includes})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# cvn_add_test_folder(<folder> LINKS <target>...)
# One GoogleTest program per test folder, from every .cpp file in it.
function(cvn_add_test_folder folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(${target} PRIVATE
    CVN_SAMPLES_DIR="${CVN_SAMPLES_DIR}"
    CVN_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  # The test code itself is compiled with light optimisation: it spends its
  # time in the libraries, which keep the build's own level, and the large
  # test files compile in about two thirds of the time.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
  if(CMAKE_CROSSCOMPILING)
    # Windows programs run under an emulator (wine): one test per program
    # rather than one wine start per test case.
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-include;${CMAKE_CURRENT_SOURCE_DIR}/support/WindowsTestCompat.h>")
    # The program's code page: UTF-8 (platform/windows/utf8.manifest).
    target_sources(${target} PRIVATE ${CVN_UTF8_RESOURCE})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS "unit;${folder}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit;${folder}")
  endif()
endfunction()
