# The Access files the tests and benchmarks read, carried by the project.
set(MG_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures)

# mg_layer(NAME DIR [DEPS ...]): a static library made of every .cpp file in DIR.
function(mg_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# mg_test(NAME [DEPS ...] [ENV VAR=VALUE ...]): one GoogleTest binary of every .cpp file in the
# current folder.
function(mg_test name)
  cmake_parse_arguments(T "" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${T_DEPS} mg_testmain)
  target_compile_definitions(${name} PRIVATE
    MG_FIXTURES="${MG_FIXTURES_DIR}"
    MG_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set(env "ASAN_OPTIONS=detect_leaks=1" ${T_ENV})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}")
endfunction()

# mg_ui_layer(NAME [DEPS ...]): a window-mode layer, mg_layer on Qt 6 Widgets with moc run over its
# classes. A macro, so that Qt's targets are found in the calling folder.
macro(mg_ui_layer name)
  cmake_parse_arguments(UI "" "" "DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  mg_layer(${name} DEPS ${UI_DEPS} Qt6::Widgets)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endmacro()

# mg_ui_test(NAME [DEPS ...]): a widget test binary; widgets run on Qt's offscreen platform. A macro
# for the same reason.
macro(mg_ui_test name)
  cmake_parse_arguments(UI_TEST "" "" "DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  mg_test(${name} DEPS ${UI_TEST_DEPS} Qt6::Widgets Qt6::Test ENV QT_QPA_PLATFORM=offscreen)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/QtLeakSuppressions.cpp)
endmacro()
