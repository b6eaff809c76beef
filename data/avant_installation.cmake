# Run by `cmake --install` before anything is installed: notes, in
# CARRELUNE_DOSSIERS_CREES, each folder of the prefix that the install is
# about to create, so that the uninstall (desinstaller.cmake) removes those
# folders and no folder that was there before. A later install adds to the
# note of the same prefix; a staged install (DESTDIR) notes nothing, a
# package keeps its own list. The note's first line names its prefix.
#
# Set by the install code that includes this file: CARRELUNE_DOSSIERS_CREES,
# CARRELUNE_DESTINATIONS (the folders installed into, relative to the prefix
# or absolute).
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(notes)
if(EXISTS "${CARRELUNE_DOSSIERS_CREES}")
  file(STRINGS "${CARRELUNE_DOSSIERS_CREES}" notes ENCODING UTF-8)
  list(POP_FRONT notes prefixe)
  # Another prefix's folders are not this install's.
  if(NOT prefixe STREQUAL "prefixe=${CMAKE_INSTALL_PREFIX}")
    set(notes)
  endif()
endif()
foreach(d ${CARRELUNE_DESTINATIONS})
  if(NOT IS_ABSOLUTE "${d}")
    set(d "${CMAKE_INSTALL_PREFIX}/${d}")
  endif()
  # The folder and each of its parents that does not exist yet.
  while(NOT IS_DIRECTORY "${d}")
    list(APPEND notes "${d}")
    get_filename_component(parent "${d}" DIRECTORY)
    if(parent STREQUAL d)
      break()
    endif()
    set(d "${parent}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES notes)
string(REPLACE ";" "\n" texte "prefixe=${CMAKE_INSTALL_PREFIX};${notes}")
file(WRITE "${CARRELUNE_DOSSIERS_CREES}.tmp" "${texte}\n")
file(RENAME "${CARRELUNE_DOSSIERS_CREES}.tmp" "${CARRELUNE_DOSSIERS_CREES}")
