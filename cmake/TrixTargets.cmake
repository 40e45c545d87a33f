# trix_library(NAME DEPS...): one library per folder, from every .cpp below it
# except in subfolders that hold a CMakeLists.txt of their own (their own target).
# A folder without sources yet becomes an interface library.
function(trix_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${own_lists})
    get_filename_component(dir ${list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# trix_test(NAME SOURCES... LIBS libs... [TIMEOUT seconds]): one GoogleTest program,
# discovered by CTest; each test is given TIMEOUT seconds (default 300).
function(trix_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# trix_test_folder(NAME LIBS...): a test program of every .cpp in the current folder.
function(trix_test_folder name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    trix_test(${name} SOURCES ${sources} LIBS ${ARGN})
  endif()
endfunction()

# trix_test_servers(NAME): the test runs the real server executables, found by these paths.
function(trix_test_servers name)
  target_compile_definitions(${name} PRIVATE
    TRIX_MASTER_EXE="$<TARGET_FILE:trix-master>"
    TRIX_ZONE_EXE="$<TARGET_FILE:trix-zone>"
    TRIX_GAME_EXE="$<TARGET_FILE:trix-game>"
    TRIX_BOT_EXE="$<TARGET_FILE:trix-bot>")
  add_dependencies(${name} trix-master trix-zone trix-game trix-bot)
endfunction()
