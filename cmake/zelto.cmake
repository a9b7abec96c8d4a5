# zelto_komponente(NAME SOURCES a.cpp b.cpp DEPS x y LIBS ext TESTS a_test.cpp)
# makes the static library zelto_NAME (include root: the project folder) and,
# when TESTS are given, the test program NAME_test registered with CTest.
function(zelto_komponente name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS;LIBS;TESTS;TESTLIBS" ${ARGN})
  add_library(zelto_${name} STATIC ${K_SOURCES})
  target_include_directories(zelto_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(deps)
  foreach(d IN LISTS K_DEPS)
    list(APPEND deps zelto_${d})
  endforeach()
  target_link_libraries(zelto_${name} PUBLIC ${deps} ${K_LIBS})
  if(K_TESTS)
    add_executable(${name}_test ${K_TESTS})
    target_link_libraries(${name}_test PRIVATE zelto_${name} ${K_TESTLIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_test PRIVATE
      ZELTO_QUELLE="${CMAKE_SOURCE_DIR}"
      ZELTO_TESTDATEN="${CMAKE_SOURCE_DIR}/../shared/testdata")
    gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ZELTO_QUELLE=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

# zelto_einbetten(ZIEL NAME PREFIX FILES...) writes a source file with the given
# files as byte arrays and a lookup table; the path of each entry is relative to
# PREFIX. The result is the static library zelto_eingebettet_NAME with the
# function zelto::eingebettet::NAME() returning the table.
function(zelto_einbetten name prefix)
  set(ausgabe ${CMAKE_CURRENT_BINARY_DIR}/eingebettet_${name}.cpp)
  add_custom_command(
    OUTPUT ${ausgabe}
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DPREFIX=${prefix} -DAUSGABE=${ausgabe}
            "-DDATEIEN=${ARGN}" -P ${CMAKE_SOURCE_DIR}/cmake/einbetten.cmake
    DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/cmake/einbetten.cmake
    VERBATIM)
  add_library(zelto_eingebettet_${name} STATIC ${ausgabe})
  target_include_directories(zelto_eingebettet_${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# zelto_einbetten_ordner(NAME ORDNER [NACH target...]) embeds every file below
# ORDNER as found at build time (after the targets given with NACH, which may
# generate files there). Library: zelto_eingebettet_NAME.
function(zelto_einbetten_ordner name ordner)
  cmake_parse_arguments(E "" "" "NACH" ${ARGN})
  set(ausgabe ${CMAKE_CURRENT_BINARY_DIR}/eingebettet_${name}.cpp)
  add_custom_target(zelto_einbetten_${name}
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DORDNER=${ordner} -DAUSGABE=${ausgabe}
            -P ${CMAKE_SOURCE_DIR}/cmake/einbetten.cmake
    BYPRODUCTS ${ausgabe}
    VERBATIM)
  if(E_NACH)
    add_dependencies(zelto_einbetten_${name} ${E_NACH})
  endif()
  add_library(zelto_eingebettet_${name} STATIC ${ausgabe})
  target_include_directories(zelto_eingebettet_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  add_dependencies(zelto_eingebettet_${name} zelto_einbetten_${name})
endfunction()
