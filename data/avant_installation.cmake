# Run by `cmake --install` before anything is installed: collects, in
# CARRELUNE_NOTES, each folder that the install is about to create (so that
# the uninstall removes those folders and no folder that was there before),
# and what the notes of an earlier install to the same place held.
# installer.cmake, run last, adds what the install then did and writes the
# notes whole, with the list of installed files: the uninstall
# (desinstaller.cmake) reads them and nothing else, so the files, the place
# and the folders it removes always come from one and the same install.
#
# The notes are lines `key=value`:
#   destdir=  the staging folder (DESTDIR, made absolute), empty in place
#   prefixe=  the install prefix
#   fichier=  an installed file, without DESTDIR (as install_manifest.txt)
#   dossier=  a folder the installs created, as on disk (DESTDIR included)
#   base=     a desktop database folder that had no cache before the install
#   source=   a source file of such a database that was there before it
#   genere=   a file or folder that the install's refresh of it created
#
# Set by the install code that includes this file: CARRELUNE_NOTES_FICHIER,
# CARRELUNE_DESTINATIONS (the folders installed into, relative to the prefix
# or absolute).
cmake_policy(VERSION 3.22)
set(CARRELUNE_DESTDIR "$ENV{DESTDIR}")
if(NOT CARRELUNE_DESTDIR STREQUAL "")
  # A relative DESTDIR is taken from the folder the install runs in; the
  # uninstall runs elsewhere.
  get_filename_component(CARRELUNE_DESTDIR "${CARRELUNE_DESTDIR}" ABSOLUTE)
endif()

set(CARRELUNE_NOTES)
if(EXISTS "${CARRELUNE_NOTES_FICHIER}")
  file(STRINGS "${CARRELUNE_NOTES_FICHIER}" lignes ENCODING UTF-8)
  # Another place's notes are not this install's; of the same place's, the
  # folders created and the databases' first state stay true.
  if("destdir=${CARRELUNE_DESTDIR}" IN_LIST lignes AND "prefixe=${CMAKE_INSTALL_PREFIX}" IN_LIST lignes)
    foreach(l ${lignes})
      if(l MATCHES "^(dossier|base|source|genere)=")
        list(APPEND CARRELUNE_NOTES "${l}")
      endif()
    endforeach()
  endif()
endif()

foreach(d ${CARRELUNE_DESTINATIONS})
  if(NOT IS_ABSOLUTE "${d}")
    set(d "${CMAKE_INSTALL_PREFIX}/${d}")
  endif()
  set(d "${CARRELUNE_DESTDIR}${d}")
  # The folder and each of its parents that does not exist yet.
  while(NOT IS_DIRECTORY "${d}")
    list(APPEND CARRELUNE_NOTES "dossier=${d}")
    get_filename_component(parent "${d}" DIRECTORY)
    if(parent STREQUAL d)
      break()
    endif()
    set(d "${parent}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES CARRELUNE_NOTES)
