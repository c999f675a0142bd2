# One static library per layer folder; every .cpp in the folder belongs to it.
# EXCLUDE names sources of the folder built elsewhere; DATA lists pairs of a
# data file of the repo and the symbol that returns its bytes (see
# lumitra_embed_data).
function(lumitra_library name)
  cmake_parse_arguments(L "" "DIR" "DEPS;DATA;EXCLUDE" ${ARGN})
  if(NOT L_DIR)
    set(L_DIR ${name})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${L_DIR}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${L_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  while(L_DATA)
    list(POP_FRONT L_DATA file symbol)
    if(NOT symbol)
      message(FATAL_ERROR "lumitra_library(${name}): data file ${file} without a symbol")
    endif()
    lumitra_embed_data(${name} ${file} ${symbol})
  endwhile()
endfunction()

include(GoogleTest)

# Every test's own limit, far above what any case takes even under the
# sanitizers: a case that hangs (a read that waits for ever, a loop that
# never ends) fails within two minutes instead of holding the run for
# CTest's quarter of an hour. It guards against hanging, it does not time.
set(LUMITRA_TEST_TIMEOUT 120)

# Registers each case of a test executable with CTest, labelled by folder, so
# that a failure names its case. Suites named *ThreadsTest also carry the label
# "threads", for the ThreadSanitizer build. Discovery runs when CTest starts,
# not during the build, with room for a loaded machine.
function(lumitra_discover_tests exe folder)
  cmake_parse_arguments(D "" "" "ENVIRONMENT" ${ARGN})
  # Parameters that print as raw bytes would put addresses in the names.
  set(options NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${LUMITRA_TEST_TIMEOUT})
  if(D_ENVIRONMENT)
    list(APPEND options ENVIRONMENT "${D_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${exe} TEST_FILTER "-*ThreadsTest.*" ${options} LABELS ${folder})
  gtest_discover_tests(${exe} TEST_FILTER "*ThreadsTest.*" TEST_LIST ${exe}_threads ${options})
  # A list does not survive the discovery's property passing: label those
  # cases in a script that CTest reads after the discovered ones.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_threads_labels.cmake)
  file(WRITE ${script} "if(${exe}_threads)\n"
                       "  set_tests_properties(\${${exe}_threads} PROPERTIES LABELS \"${folder};threads\")\n"
                       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# One test executable per library, from tests/<folder>/*.cpp, labelled by folder.
function(lumitra_tests folder)
  cmake_parse_arguments(T "" "MAIN" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT T_MAIN)
    set(T_MAIN ${CMAKE_SOURCE_DIR}/tests/common/test_main.cpp)
  endif()
  string(REPLACE "/" "_" exe "test_${folder}")
  add_executable(${exe} ${sources} ${T_MAIN})
  target_link_libraries(${exe} PRIVATE ${T_DEPS} test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE LUMITRA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/${folder}/data")
  lumitra_discover_tests(${exe} ${folder})
endfunction()

# Compiles a data file of the repo into `target` as a function
#   std::string_view <symbol>();
# returning the file's bytes, declared by the caller. The file stays the one
# place that holds the table.
function(lumitra_embed_data target file symbol)
  set(out ${CMAKE_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/${file} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
