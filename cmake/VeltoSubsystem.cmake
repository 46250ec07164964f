# velto_subsystem(<target> [DEPS <targets...>])
# One library target per subsystem folder. Its sources are the folder's
# .cpp/.h files, so adding a unit needs no edit here; a folder without
# sources yet is an INTERFACE target that callers can already link. A
# subfolder with a CMakeLists.txt of its own is a room of its own (its own
# target, e.g. order/files): its files are not also compiled into this one.
function(velto_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE rooms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(room ${rooms})
    get_filename_component(room_dir ${room} DIRECTORY)
    set(kept "")
    foreach(s ${srcs})
      string(FIND "${s}" "${room_dir}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${s})
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  set(has_cpp FALSE)
  foreach(s ${srcs})
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velto_test(<name> DEPS <targets...>)
# One GoogleTest executable per test folder from its *.cpp files; each test
# case becomes a CTest test. Tests run headless (the shared main sets the
# offscreen platform when nothing else is set).
function(velto_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velto_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VELTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELTO_BIN_DIR="${VELTO_BIN_DIR}"
    VELTO_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} program_data)
  # The case-insensitive folder (tests/support/CaseInsensitiveFolder.h)
  # mounts this tool; where it is not built, its tests are skipped.
  if(TARGET casefold_fs)
    add_dependencies(${name} casefold_fs)
    target_compile_definitions(${name} PRIVATE VELTO_CASEFOLD_FS="$<TARGET_FILE:casefold_fs>")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
