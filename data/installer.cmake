# Run by `cmake --install`: the two files that name installed paths are
# written here, at install time, from the prefix the install uses (which
# `--prefix` may change after the build), then installed like the others.
# DESTDIR is a staging area: the paths written into the files never hold it.
#
# Set by the install code that includes this file: CARRELUNE_SOURCE,
# CARRELUNE_BINDIR, CARRELUNE_DATADIR, CARRELUNE_LIBDIR.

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
  set(cible "$ENV{DESTDIR}${destination}")
  get_filename_component(dossier "${cible}" DIRECTORY)
  file(MAKE_DIRECTORY "${dossier}")
  configure_file("${modele}" "${cible}.tmp" @ONLY)
  file(RENAME "${cible}.tmp" "${cible}")
  message(STATUS "Installing: ${cible}")
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${cible}" PARENT_SCOPE)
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
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(UPDATE_MIME update-mime-database)
  find_program(UPDATE_DESKTOP update-desktop-database)
  if(UPDATE_MIME)
    execute_process(COMMAND "${UPDATE_MIME}" "${datadir}/mime" RESULT_VARIABLE r OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(UPDATE_DESKTOP)
    execute_process(COMMAND "${UPDATE_DESKTOP}" -q "${datadir}/applications" RESULT_VARIABLE r
                    OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
