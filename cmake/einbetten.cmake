# Script mode: writes AUSGABE, a source file that pulls the files of DATEIEN
# (or, with ORDNER, every file below that folder, found at build time) in with
# the assembler's .incbin (fast for large files) and lists them by path
# relative to PREFIX. Each file's checksum is written beside it, so that a
# changed file changes the source and is built in again. With ORDNER, hidden
# entries (a folder being put together beside its final name) are left out,
# and DEPFILE receives every file and folder read, so that the build runs this
# again only when one of them changed or a folder gained or lost an entry.
if(ORDNER)
  file(GLOB_RECURSE eintraege LIST_DIRECTORIES true ${ORDNER}/*)
  set(DATEIEN)
  set(ordner_liste ${ORDNER})
  foreach(e IN LISTS eintraege)
    file(RELATIVE_PATH rel ${ORDNER} ${e})
    if(rel MATCHES "(^|/)\\.")
      continue()
    endif()
    if(IS_DIRECTORY ${e})
      list(APPEND ordner_liste ${e})
    else()
      list(APPEND DATEIEN ${e})
    endif()
  endforeach()
  set(PREFIX ${ORDNER})
endif()
set(inhalt "// Generated at build time. Do not edit.\n#include \"internal/basis/eingebettet.h\"\n\n")
set(tabelle "")
set(i 0)
list(SORT DATEIEN)
foreach(datei IN LISTS DATEIEN)
  file(RELATIVE_PATH rel ${PREFIX} ${datei})
  file(SIZE ${datei} groesse)
  file(SHA256 ${datei} pruefsumme)
  set(sym "zelto_eb_${NAME}_${i}")
  string(APPEND inhalt "// ${rel} ${pruefsumme}\n")
  string(APPEND inhalt "__asm__(\".section .rodata\\n.balign 16\\n${sym}:\\n.incbin \\\"${datei}\\\"\\n.byte 0\\n.previous\\n\");\n")
  string(APPEND inhalt "extern \"C\" const char ${sym}[];\n")
  string(APPEND tabelle "      {\"${rel}\", std::string_view(${sym}, ${groesse})},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND inhalt "\nnamespace zelto::eingebettet {\nconst Dateien& ${NAME}() {\n  static const Dateien tabelle{\n${tabelle}  };\n  return tabelle;\n}\n}  // namespace zelto::eingebettet\n")
file(WRITE ${AUSGABE}.tmp "${inhalt}")
file(COPY_FILE ${AUSGABE}.tmp ${AUSGABE} ONLY_IF_DIFFERENT)
file(REMOVE ${AUSGABE}.tmp)

if(DEPFILE)
  # Make's rule syntax, as ninja reads it: a space, '#' or '$' in a path is
  # escaped.
  set(regel "${AUSGABE}:")
  foreach(pfad IN LISTS ordner_liste DATEIEN)
    string(REPLACE "$" "$$" pfad "${pfad}")
    string(REGEX REPLACE "([ #])" "\\\\\\1" pfad "${pfad}")
    string(APPEND regel " \\\n  ${pfad}")
  endforeach()
  file(WRITE ${DEPFILE} "${regel}\n")
endif()
