# The web interface, built by Vite and compressed into the embedded asset
# table that the program carries in read-only data. Re-runs whenever the
# page, the sources, the build configuration or the packages change.
set(quell_web_dir ${PROJECT_SOURCE_DIR}/web)

find_program(QUELL_NPM npm)
if(NOT QUELL_NPM)
  message(WARNING "npm not found: the web interface and the quellstone executable are not built")
  return()
endif()

add_executable(quell_embed_assets ${PROJECT_SOURCE_DIR}/config/tools/embed_assets.cpp)
target_link_libraries(quell_embed_assets PRIVATE PkgConfig::BROTLI)

file(GLOB_RECURSE quell_web_sources CONFIGURE_DEPENDS
  ${quell_web_dir}/src/* ${quell_web_dir}/public/*)
set(quell_web_table ${PROJECT_BINARY_DIR}/generated/embedded_assets.cpp)

# Every build folder writes the same web/dist: the lock keeps two builds
# from reading each other's half-written output.
find_program(QUELL_FLOCK flock)
set(quell_web_lock)
if(QUELL_FLOCK)
  set(quell_web_lock ${QUELL_FLOCK} ${quell_web_dir}/node_modules/.quell-dist.lock)
endif()

add_custom_command(
  OUTPUT ${quell_web_table}
  COMMAND ${quell_web_lock} sh -c "\"$1\" run build && \"$2\" dist \"$3\""
          web-build ${QUELL_NPM} $<TARGET_FILE:quell_embed_assets> ${quell_web_table}
  WORKING_DIRECTORY ${quell_web_dir}
  DEPENDS quell_embed_assets ${quell_web_sources}
          ${quell_web_dir}/index.html ${quell_web_dir}/vite.config.ts ${quell_web_dir}/tsconfig.json
          ${quell_web_dir}/package.json ${quell_web_dir}/package-lock.json
  COMMENT "Building the web interface into the embedded asset table"
  VERBATIM)

add_library(quell_web_assets STATIC ${quell_web_table})
target_link_libraries(quell_web_assets PUBLIC quell_config)

# The configuration's tests also check the real build output.
if(TARGET config_tests)
  target_link_libraries(config_tests PRIVATE quell_web_assets)
  target_compile_definitions(config_tests PRIVATE QUELL_HAVE_WEB_ASSETS)
endif()

# The generator itself, on a fixture with awkward names, compiled and read back.
set(quell_embed_fixture ${PROJECT_BINARY_DIR}/embed-fixture/dist)
set(quell_embed_fixture_table ${PROJECT_BINARY_DIR}/embed-fixture/embedded_assets.cpp)
add_custom_command(
  OUTPUT ${quell_embed_fixture_table}
  COMMAND ${CMAKE_COMMAND} -DDIR=${quell_embed_fixture} -P ${PROJECT_SOURCE_DIR}/config/tools/write_fixture.cmake
  COMMAND quell_embed_assets ${quell_embed_fixture} ${quell_embed_fixture_table}
  DEPENDS quell_embed_assets ${PROJECT_SOURCE_DIR}/config/tools/write_fixture.cmake
  VERBATIM)
add_executable(embed_assets_tests ${PROJECT_SOURCE_DIR}/config/tools/embed_assets_test.cpp ${quell_embed_fixture_table})
target_link_libraries(embed_assets_tests PRIVATE quell_config quell_testing GTest::gtest)
target_compile_definitions(embed_assets_tests PRIVATE QUELL_EMBED_FIXTURE="${quell_embed_fixture}")
gtest_discover_tests(embed_assets_tests WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
# A build without a start page is refused rather than embedded.
add_test(NAME EmbedAssets.RefusesABuildWithoutAStartPage
  COMMAND quell_embed_assets ${PROJECT_SOURCE_DIR}/config/tools ${PROJECT_BINARY_DIR}/embed-fixture/refused.cpp)
set_tests_properties(EmbedAssets.RefusesABuildWithoutAStartPage PROPERTIES WILL_FAIL TRUE)
