# Public test data that no one here wrote (validation artefacts, sample
# invoices) lie outside the repository and are never copied into it. Every
# test that reads them finds them through ZELTO_TESTDATEN; the environment
# variable of the same name, when set at configure time, wins over the cache.
if(DEFINED ENV{ZELTO_TESTDATEN} AND NOT "$ENV{ZELTO_TESTDATEN}" STREQUAL "")
  set(ZELTO_TESTDATEN "$ENV{ZELTO_TESTDATEN}" CACHE PATH "folder of the public test data" FORCE)
else()
  set(ZELTO_TESTDATEN "${CMAKE_SOURCE_DIR}/../shared/testdata" CACHE PATH "folder of the public test data")
endif()
cmake_path(ABSOLUTE_PATH ZELTO_TESTDATEN BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" NORMALIZE)
if(NOT IS_DIRECTORY "${ZELTO_TESTDATEN}")
  message(STATUS "Testdaten fehlen (${ZELTO_TESTDATEN}): die Tests, die sie brauchen, werden übersprungen")
endif()

# Where each folder of the test data comes from (as its SOURCES.md lists it),
# so that a skipped test can name the public source to fetch.
set(zelto_testdaten_quellen
  "en16931=github.com/ConnectingEurope/eInvoicing-EN16931, Tag validation-1.3.16"
  "xrechnung-schematron=github.com/itplr-kosit/xrechnung-schematron, Commit 3098f3d"
  "xrechnung-testsuite=github.com/itplr-kosit/xrechnung-testsuite, Tag 2026-08-19-rc3"
  "zugferd-corpus=github.com/ZUGFeRD/corpus, Commit 47b61be"
  "gdpdu=github.com/opencore/gdpdu-java, Commit 33ec2fe"
  "echte-rechnungen=öffentliche Repositorys, je Datei in ihrer SOURCES.txt genannt")
string(REPLACE ";" "|" zelto_testdaten_quellen_text "${zelto_testdaten_quellen}")

# zelto_testdaten_quelle(ORDNER VAR) sets VAR to the public source of a top
# folder of the test data.
function(zelto_testdaten_quelle ordner var)
  set(quelle "-")  # none listed (an empty argument would be dropped)
  foreach(q IN LISTS zelto_testdaten_quellen)
    if(q MATCHES "^${ordner}=(.*)$")
      set(quelle "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${var} "${quelle}" PARENT_SCOPE)
endfunction()

# zelto_testdaten_test(NAME name ORDNER sub... COMMAND cmd args...
#                      [WORKING_DIRECTORY dir])
# registers a test that needs the folders ORDNER below ZELTO_TESTDATEN. When
# one is absent at run time the test reports itself skipped, with one line
# naming the folder and its public source, instead of failing.
function(zelto_testdaten_test)
  cmake_parse_arguments(T "" "NAME;WORKING_DIRECTORY" "ORDNER;COMMAND" ${ARGN})
  set(pruefungen)
  foreach(o IN LISTS T_ORDNER)
    zelto_testdaten_quelle(${o} quelle)
    list(APPEND pruefungen "${ZELTO_TESTDATEN}/${o}" "${quelle}")
  endforeach()
  set(wd)
  if(T_WORKING_DIRECTORY)
    set(wd WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${T_NAME}
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/testdaten.sh ${pruefungen} -- ${T_COMMAND}
    ${wd})
  set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# The Java e-invoice validator command line (EN 16931 and XRechnung rules,
# PDF/A check included), fetched by scripts/einrichten.sh into the build.
# Empty when it is not there: tests that need it then report themselves
# skipped. scripts/mustang_pruefen.sh runs it over many files at once.
set(zelto_mustang_version 2.26.0)
set(ZELTO_MUSTANG_JAR "" CACHE FILEPATH "Mustang-CLI jar (empty: not available)")
if(NOT ZELTO_MUSTANG_JAR AND EXISTS "${CMAKE_BINARY_DIR}/werkzeuge/Mustang-CLI-${zelto_mustang_version}.jar")
  set(ZELTO_MUSTANG_JAR "${CMAKE_BINARY_DIR}/werkzeuge/Mustang-CLI-${zelto_mustang_version}.jar"
      CACHE FILEPATH "Mustang-CLI jar (empty: not available)" FORCE)
endif()
# The digest of that pinned jar, fixed in the build as the local checker's
# expected digest; empty only where a build has no checker (no digest check).
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/werkzeuge.sha256 zelto_mustang_zeile
     REGEX "  Mustang-CLI-${zelto_mustang_version}\\.jar$")
string(REGEX MATCH "^[0-9a-f]+" zelto_mustang_sha "${zelto_mustang_zeile}")
set(ZELTO_MUSTANG_SHA256 "" CACHE STRING "SHA-256 of the installed checker jar (empty: no checker, no digest check)")
if(NOT ZELTO_MUSTANG_SHA256 AND ZELTO_MUSTANG_JAR)
  set(ZELTO_MUSTANG_SHA256 "${zelto_mustang_sha}" CACHE STRING
      "SHA-256 of the installed checker jar (empty: no checker, no digest check)" FORCE)
endif()
if(NOT ZELTO_MUSTANG_JAR)
  message(STATUS "Mustang-CLI fehlt (scripts/einrichten.sh holt es): die Prüfungen damit werden übersprungen")
endif()

# Node >= 20.19 for the front end's packages and tests. Where the system's node
# is older, scripts/einrichten.sh puts a pinned one into the build; it wins.
if(EXISTS ${CMAKE_BINARY_DIR}/werkzeuge/node/bin/node)
  # Also over a system node found by an earlier configuration.
  set(ZELTO_NODE ${CMAKE_BINARY_DIR}/werkzeuge/node/bin/node CACHE FILEPATH "node for the front end" FORCE)
else()
  find_program(ZELTO_NODE node)
endif()
set(zelto_node_noetig 20.19.0)
if(ZELTO_NODE)
  execute_process(COMMAND ${ZELTO_NODE} --version OUTPUT_VARIABLE zelto_node_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE zelto_node_status)
  string(REGEX REPLACE "^v" "" zelto_node_version "${zelto_node_version}")
  get_filename_component(ZELTO_NODE_ORDNER ${ZELTO_NODE} DIRECTORY)
endif()

# zelto_node_pruefen() stops the configuration when no node of the needed
# version is there (whoever builds the front end calls it).
function(zelto_node_pruefen)
  if(NOT ZELTO_NODE OR NOT zelto_node_status EQUAL 0 OR zelto_node_version VERSION_LESS zelto_node_noetig)
    message(FATAL_ERROR "Node ${zelto_node_noetig} oder neuer fehlt (gefunden: ${ZELTO_NODE} ${zelto_node_version}). "
                        "scripts/einrichten.sh ${CMAKE_BINARY_DIR} legt eine passende nach ${CMAKE_BINARY_DIR}/werkzeuge/node.")
  endif()
endfunction()

# zelto_test_umgebung(test...) puts that node first on PATH for the tests
# (they start node and npm by name) and hands them the validator's path.
function(zelto_test_umgebung)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION "ZELTO_MUSTANG_JAR=set:${ZELTO_MUSTANG_JAR}")
  if(ZELTO_NODE_ORDNER)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${ZELTO_NODE_ORDNER}")
  endif()
endfunction()

# The PDFs that declare PDF/A, collected from the tests' temporary folders
# (store::test::TempOrdner) for the PDF/A validator's one run over all of them
# (internal/pdfa/CMakeLists.txt): the folder, and the test properties that
# empty it before and judge it after the tests.
set(zelto_pdfa_sammlung ${CMAKE_BINARY_DIR}/pdfpruefung/sammlung)
set(zelto_pdfa_sammeln FIXTURES_REQUIRED zelto_pdf_leer FIXTURES_SETUP zelto_pdf_erzeugt)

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
      ZELTO_TESTDATEN="${ZELTO_TESTDATEN}"
      ZELTO_TESTDATEN_QUELLEN="${zelto_testdaten_quellen_text}")
    # The discovered tests take one ENVIRONMENT entry only (a list there
    # falls apart into property names), so the further variables come with
    # the command that starts each test.
    set_property(TARGET ${name}_test PROPERTY CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env "ZELTO_TESTDATEN=${ZELTO_TESTDATEN}" "ZELTO_MUSTANG_JAR=${ZELTO_MUSTANG_JAR}"
      "ZELTO_PDFA_SAMMLUNG=${zelto_pdfa_sammlung}")
    gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ZELTO_QUELLE=${CMAKE_SOURCE_DIR}" ${zelto_pdfa_sammeln})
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

# zelto_einbetten_ordner(NAME ORDNER [NACH target...] [DEPENDS file...])
# embeds every file below ORDNER as found at build time (after the targets
# given with NACH, which may generate files there; DEPENDS names the files
# that say they did). The build embeds again only when a file there changed
# or a folder gained or lost an entry. Library: zelto_eingebettet_NAME.
function(zelto_einbetten_ordner name ordner)
  cmake_parse_arguments(E "" "" "NACH;DEPENDS" ${ARGN})
  set(ausgabe ${CMAKE_CURRENT_BINARY_DIR}/eingebettet_${name}.cpp)
  add_custom_command(
    OUTPUT ${ausgabe}
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DORDNER=${ordner} -DAUSGABE=${ausgabe} -DDEPFILE=${ausgabe}.d
            -P ${CMAKE_SOURCE_DIR}/cmake/einbetten.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/einbetten.cmake ${E_DEPENDS}
    DEPFILE ${ausgabe}.d
    VERBATIM)
  add_library(zelto_eingebettet_${name} STATIC ${ausgabe})
  target_include_directories(zelto_eingebettet_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(E_NACH)
    add_dependencies(zelto_eingebettet_${name} ${E_NACH})
  endif()
endfunction()

# zelto_dateien_suchen(VAR PATTERN...) is file(GLOB) whose result the build
# keeps current: the folders the patterns look into are dependencies of the
# configuration (a folder's time changes when it gains, loses or renames an
# entry), so a new or removed file configures again. Unlike CONFIGURE_DEPENDS,
# a build with nothing changed has nothing to check.
function(zelto_dateien_suchen var)
  file(GLOB treffer ${ARGN})
  set(ordner)
  foreach(muster IN LISTS ARGN)
    get_filename_component(o ${muster} DIRECTORY)
    if(NOT muster MATCHES "[*?[]")
      # A fixed path: found or not, nothing to watch.
      continue()
    elseif(o MATCHES "[*?[]")
      # One level of wildcards in the folder: the folder above and every
      # folder that level matches.
      get_filename_component(oben ${o} DIRECTORY)
      list(APPEND ordner ${oben})
      file(GLOB unter LIST_DIRECTORIES true ${o})
      foreach(u IN LISTS unter)
        if(IS_DIRECTORY ${u})
          list(APPEND ordner ${u})
        endif()
      endforeach()
    else()
      list(APPEND ordner ${o})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES ordner)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ordner})
  set(${var} ${treffer} PARENT_SCOPE)
endfunction()
