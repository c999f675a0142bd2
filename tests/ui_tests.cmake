# The GUI tests: their own main (one application object, a fixed font
# family, the offscreen platform, a private runtime folder) and helpers.
# They need none of the lower half's test support beyond its environment
# helpers, which are compiled in here.
add_library(ui_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/ui_common/gui_test_support.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/test_env.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/scoped_env.cpp)
target_include_directories(ui_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ui_test_support PUBLIC platform_ui_testing GTest::gtest)

function(lumitra_gui_tests folder)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources} ${CMAKE_SOURCE_DIR}/tests/ui_common/gui_test_main.cpp)
  target_link_libraries(${exe} PRIVATE ${T_DEPS} ui_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE LUMITRA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/${folder}/data")
  lumitra_discover_tests(${exe} ${folder} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

lumitra_gui_tests(platform_ui DEPS platform_ui)
lumitra_gui_tests(components DEPS components)
lumitra_gui_tests(app DEPS app)
# The application's runs are driven against the fake translation services.
if(TARGET test_app)
  target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/fake_engine_services.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/fake_http_server.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/form_decoding.cpp)
  target_link_libraries(test_app PRIVATE PkgConfig::HTTPLIB)
endif()

# The program itself, through its own start-up: without a display it says so
# and exits 1; offscreen it starts, shows its window and writes its picture.
if(TARGET lumitra)
  add_test(NAME ProgramTest.SaysSoWithoutADisplay
           COMMAND sh -c "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$1\"; echo \"rc=$?\""
                   sh $<TARGET_FILE:lumitra>)
  set_tests_properties(ProgramTest.SaysSoWithoutADisplay PROPERTIES
                       LABELS app TIMEOUT ${LUMITRA_TEST_TIMEOUT}
                       PASS_REGULAR_EXPRESSION "DISPLAY.*rc=1")
  add_test(NAME ProgramTest.StartsAndShowsItsMainWindow
           COMMAND sh -c "d=$(mktemp -d) && LUMITRA_HOME=\"$d\" XDG_RUNTIME_DIR=\"$d\" LUMITRA_SCREENSHOT=\"$d/shot.png\" \"$1\" && test -s \"$d/shot.png\"; rc=$?; rm -rf \"$d\"; echo \"rc=$rc\""
                   sh $<TARGET_FILE:lumitra>)
  set_tests_properties(ProgramTest.StartsAndShowsItsMainWindow PROPERTIES
                       LABELS app TIMEOUT ${LUMITRA_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       PASS_REGULAR_EXPRESSION "wrote.*rc=0")
endif()
