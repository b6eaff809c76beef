# Run by `cmake --install`: the two files that name installed paths are
# written here, at install time, from the prefix the install uses (which
# `--prefix` may change after the build), then installed like the others.
# DESTDIR is a staging area: the paths written into the files never hold it.
#
# Then, installed in place, it refreshes the desktop's databases, and last
# writes the install's notes (begun by avant_installation.cmake).
#
# Set by the install code that includes this file: CARRELUNE_SOURCE,
# CARRELUNE_BINDIR, CARRELUNE_DATADIR, CARRELUNE_LIBDIR,
# CARRELUNE_NOTES_FICHIER; and by avant_installation.cmake, CARRELUNE_DESTDIR
# and CARRELUNE_NOTES.
cmake_policy(VERSION 3.22)

function(carrelune_full var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
carrelune_full(bindir "${CARRELUNE_BINDIR}")
carrelune_full(datadir "${CARRELUNE_DATADIR}")
carrelune_full(libdir "${CARRELUNE_LIBDIR}")

# Writes the template `modele` to `destination` (under DESTDIR) whole: under
# a temporary name beside it, then renamed. Nothing is written in the build
# folder, which an install run by root would leave with files of root's.
function(carrelune_installer modele destination)
  set(cible "${CARRELUNE_DESTDIR}${destination}")
  get_filename_component(dossier "${cible}" DIRECTORY)
  file(MAKE_DIRECTORY "${dossier}")
  configure_file("${modele}" "${cible}.tmp" @ONLY)
  file(RENAME "${cible}.tmp" "${cible}")
  message(STATUS "Installing: ${cible}")
  # In the manifest as CMake writes its own entries: without DESTDIR.
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${destination}" PARENT_SCOPE)
endfunction()

# The site table: one record per site the grid loader reads, naming the
# installed library by its absolute path.
set(CARRELUNE_LIB "${libdir}/liblirenot.so")
# The table's reader skips every line that holds "[", and trims blanks at
# both ends of a value: such a path could never be read back.
if(CARRELUNE_LIB MATCHES "[[\n\r]" OR CARRELUNE_LIB MATCHES "^[ \t]|[ \t]$")
  message(FATAL_ERROR "The site table cannot name a library at \"${CARRELUNE_LIB}\": "
                      "its reader skips a line holding \"[\" and trims blanks. Choose another prefix.")
endif()
carrelune_installer("${CARRELUNE_SOURCE}/carrelune.ini.in" "${datadir}/carrelune/carrelune.ini")

# The desktop entry starts the installed program by its path, quoted as the
# desktop entry format wants when the path holds a reserved character.
set(exec "${bindir}/carrelune")
if(NOT exec MATCHES "^[A-Za-z0-9/._+,=@:-]+$")
  foreach(c "\\" "\"" "`" "$")
    string(REPLACE "${c}" "\\${c}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
  # Then the escapes of a string value: a backslash is written twice.
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
string(REPLACE "%" "%%" CARRELUNE_EXEC "${exec}")
carrelune_installer("${CARRELUNE_SOURCE}/carrelune.desktop.in" "${datadir}/applications/carrelune.desktop")

# Installed in place (no staging), the desktop learns the new file type and
# the program that opens it at once; a package does this in its own scripts.
# The notes keep what the refresh made and, where a database had no cache
# yet, which sources were there before: the uninstall then takes those files
# away instead of refreshing, and gives the folder back as it was.
#
# The database folder, the name of its cache, the pattern of its sources
# (relative to the folder), our own source, then the refresh command.
function(carrelune_rafraichir base cache motif notre)
  set(notes ${CARRELUNE_NOTES})
  file(GLOB_RECURSE avant LIST_DIRECTORIES true RELATIVE "${base}" "${base}/*")
  if(NOT EXISTS "${base}/${cache}" AND NOT "base=${base}" IN_LIST notes)
    list(APPEND notes "base=${base}")
    file(GLOB_RECURSE sources RELATIVE "${base}" "${base}/${motif}")
    list(REMOVE_ITEM sources "${notre}")
    foreach(s ${sources})
      list(APPEND notes "source=${base}/${s}")
    endforeach()
  endif()
  execute_process(COMMAND ${ARGN} OUTPUT_QUIET ERROR_QUIET)
  file(GLOB_RECURSE apres LIST_DIRECTORIES true RELATIVE "${base}" "${base}/*")
  if(avant)
    list(REMOVE_ITEM apres ${avant})
  endif()
  foreach(g ${apres})
    list(APPEND notes "genere=${base}/${g}")
  endforeach()
  set(CARRELUNE_NOTES ${notes} PARENT_SCOPE)
endfunction()

if(CARRELUNE_DESTDIR STREQUAL "")
  find_program(UPDATE_MIME update-mime-database)
  find_program(UPDATE_DESKTOP update-desktop-database)
  if(UPDATE_MIME)
    carrelune_rafraichir("${datadir}/mime" mime.cache "packages/*.xml" packages/carrelune.xml
                         "${UPDATE_MIME}" "${datadir}/mime")
  endif()
  if(UPDATE_DESKTOP)
    carrelune_rafraichir("${datadir}/applications" mimeinfo.cache "*.desktop" carrelune.desktop
                         "${UPDATE_DESKTOP}" -q "${datadir}/applications")
  endif()
endif()

# The notes, whole: under a temporary name, then renamed.
set(notes "destdir=${CARRELUNE_DESTDIR}" "prefixe=${CMAKE_INSTALL_PREFIX}" ${CARRELUNE_NOTES})
foreach(f ${CMAKE_INSTALL_MANIFEST_FILES})
  list(APPEND notes "fichier=${f}")
endforeach()
string(REPLACE ";" "\n" texte "${notes}")
file(WRITE "${CARRELUNE_NOTES_FICHIER}.tmp" "${texte}\n")
file(RENAME "${CARRELUNE_NOTES_FICHIER}.tmp" "${CARRELUNE_NOTES_FICHIER}")
