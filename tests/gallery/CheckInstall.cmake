# Installs the build into a fresh prefix and checks that a desktop finds
# everything it needs there: the programs, the menu entry, the icon, the
# document type, the gallery, the manual pages and the shell completion. Run by ctest as
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DIR=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
  bin/grafivo
  bin/grafivo-cli
  share/applications/grafivo.desktop
  share/mime/packages/grafivo.xml
  share/icons/hicolor/scalable/apps/grafivo.svg
  share/icons/hicolor/48x48/apps/grafivo.png
  share/icons/hicolor/128x128/apps/grafivo.png
  share/icons/hicolor/256x256/apps/grafivo.png
  share/man/man1/grafivo.1
  share/man/man1/grafivo-cli.1
  share/bash-completion/completions/grafivo-cli)
file(GLOB documents RELATIVE "${SOURCE_DIR}/examples" "${SOURCE_DIR}/examples/*.crb")
if(NOT documents)
  message(FATAL_ERROR "no documents under ${SOURCE_DIR}/examples")
endif()
foreach(doc IN LISTS documents)
  list(APPEND expected share/grafivo/examples/${doc})
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
if(EXISTS "${PREFIX}/share/grafivo/examples/src")
  message(FATAL_ERROR "the gallery sources were installed with the documents")
endif()

# Each manual page is that program's: its title line names it, in section 1.
foreach(program grafivo grafivo-cli)
  file(STRINGS "${PREFIX}/share/man/man1/${program}.1" title REGEX "^\\.TH " LIMIT_COUNT 1)
  # Compared in capitals and without troff's escapes ("GRAFIVO\-CLI").
  string(TOUPPER "${title}" shown)
  string(REPLACE "\\" "" shown "${shown}")
  string(TOUPPER "${program}" upper)
  if(NOT shown MATCHES "^\\.TH \"?${upper}\"? 1( |$)")
    message(FATAL_ERROR "${program}.1 does not name ${program} in section 1 in its .TH line: '${title}'")
  endif()
endforeach()

# The menu entry starts the program with the file it is given, under the
# icon's name, for the document type the mime file declares.
file(READ "${PREFIX}/share/applications/grafivo.desktop" desktop)
file(READ "${PREFIX}/share/mime/packages/grafivo.xml" mime)
foreach(needle "Exec=grafivo %f" "Icon=grafivo" "MimeType=application/x-grafivo-document;")
  string(FIND "${desktop}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "grafivo.desktop lacks ${needle}")
  endif()
endforeach()
foreach(needle "type=\"application/x-grafivo-document\"" "pattern=\"*.crb\"" "value=\"CRB\"")
  string(FIND "${mime}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "grafivo.xml lacks ${needle}")
  endif()
endforeach()
# Where the tool exists, the install has refreshed the mime database, so a
# file manager knows ".crb" files at once.
find_program(update_mime update-mime-database)
if(update_mime)
  if(NOT EXISTS "${PREFIX}/share/mime/globs2")
    message(FATAL_ERROR "the mime database under ${PREFIX}/share/mime was not refreshed")
  endif()
  file(READ "${PREFIX}/share/mime/globs2" globs)
  string(FIND "${globs}" "application/x-grafivo-document:*.crb" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the mime database does not know *.crb")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
