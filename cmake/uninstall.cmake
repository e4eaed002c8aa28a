# cmake -P script, the uninstall target: removes every file that the installs from
# BUILD_DIR wrote (install_manifest.txt, and install_manifest_COMPONENT.txt of a
# component installed on its own), then each folder on their paths that is left
# empty, up to the first that is not. A folder that holds anything else, such as the
# program's folder with its settings file, stays.
file(GLOB Manifests "${BUILD_DIR}/install_manifest.txt" "${BUILD_DIR}/install_manifest_*.txt")
set(Folders "")
foreach(Manifest IN LISTS Manifests)
  file(STRINGS "${Manifest}" Files)
  foreach(File IN LISTS Files)
    if(EXISTS "${File}" OR IS_SYMLINK "${File}")
      message(STATUS "Removing ${File}")
      file(REMOVE "${File}")
    endif()
    get_filename_component(Folder "${File}" DIRECTORY)
    list(APPEND Folders "${Folder}")
  endforeach()
  file(REMOVE "${Manifest}")
endforeach()

# Deepest first, so that a folder is looked at once its subfolders are gone.
list(REMOVE_DUPLICATES Folders)
list(SORT Folders ORDER DESCENDING)
foreach(Folder IN LISTS Folders)
  while(IS_DIRECTORY "${Folder}" AND NOT IS_SYMLINK "${Folder}")
    file(GLOB Entries LIST_DIRECTORIES true "${Folder}/*" "${Folder}/.*")
    if(Entries)
      break()
    endif()
    message(STATUS "Removing ${Folder}/")
    file(REMOVE_RECURSE "${Folder}")
    get_filename_component(Folder "${Folder}" DIRECTORY)
  endwhile()
endforeach()
