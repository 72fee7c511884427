set(VORNA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-unused-parameter)

# The strict build every target links: warnings and Qt's strictness defines. Warnings
# become errors with VORNA_WERROR, which the CI script sets (locally a warning does not
# stop anybody's build).
option(VORNA_WERROR "Treat compiler warnings as errors" OFF)
add_library(vorna_strict INTERFACE)
target_compile_options(vorna_strict INTERFACE ${VORNA_WARNINGS} $<$<BOOL:${VORNA_WERROR}>:-Werror>)
target_compile_definitions(vorna_strict INTERFACE QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# One static library per folder: every .cpp below it, so adding a file needs no CMake edit.
function(vorna_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE vorna_strict)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Every tst_*.cpp of a test folder and of its feature sub-folders (tests/sales/till ...)
# is one QtTest executable registered with ctest as <folder>.<sub>.<name>. Extra .cpp
# files (helpers) of the folder itself are compiled into each of its tests; those of a
# sub-folder into the tests of that sub-folder.
function(vorna_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  # The folder's headers too, so that stand-ins declared there with Q_OBJECT get moc'ed.
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH sub ${CMAKE_CURRENT_SOURCE_DIR} ${dir})
    set(own_helpers)
    if(sub STREQUAL "")
      set(name ${folder}.${base})
      set(exe ${folder}_${base})
    else()
      string(REPLACE "/" "." dotted ${sub})
      string(REPLACE "/" "_" underscored ${sub})
      set(name ${folder}.${dotted}.${base})
      set(exe ${folder}_${underscored}_${base})
      file(GLOB own_helpers CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
      list(FILTER own_helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
    endif()
    add_executable(${exe} ${src} ${helpers} ${own_helpers})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE vorna_strict)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} vorna_testsupport Qt6::Test)
    add_dependencies(${exe} vorna_files)
    add_test(NAME ${name} COMMAND ${exe})
    set_tests_properties(${name} PROPERTIES
      # A test function on a loaded machine may pass QtTest's five minutes; the test's own limit holds.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VORNA_BIN_DIR=${VORNA_BIN_DIR};VORNA_SOURCE_DIR=${PROJECT_SOURCE_DIR};QTEST_FUNCTION_TIMEOUT=590000"
      TIMEOUT 600
      # build.program_files runs after them: none may write the program's files.
      FIXTURES_REQUIRED program_files)
  endforeach()
endfunction()

function(vorna_bench name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE vorna_strict)
  add_dependencies(${name} vorna_files)
endfunction()
