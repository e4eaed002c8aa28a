# cmake -P script, the uninstall target: removes every file that the installs from
# BUILD_DIR wrote (install_manifest.txt, and install_manifest_COMPONENT.txt of a
# component installed on its own), then each folder on their paths below the install's
# prefix (install_prefix.txt, install_prefix_COMPONENT.txt) that is left empty, up to
# the first that is not. A folder that holds anything else, such as the program's
# folder with its settings file, stays, and so does the prefix.
# Whether Folder lies below Prefix (a folder not named, the prefix itself or an
# install without its record, is never below).
function(below_prefix Folder Prefix Result)
  string(LENGTH "${Prefix}/" Length)
  string(LENGTH "${Folder}" FolderLength)
  set(${Result} FALSE PARENT_SCOPE)
  if(Prefix STREQUAL "" OR FolderLength LESS_EQUAL Length)
    return()
  endif()
  string(SUBSTRING "${Folder}" 0 ${Length} Head)
  if(Head STREQUAL "${Prefix}/")
    set(${Result} TRUE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB Manifests "${BUILD_DIR}/install_manifest.txt" "${BUILD_DIR}/install_manifest_*.txt")
foreach(Manifest IN LISTS Manifests)
  string(REPLACE "/install_manifest" "/install_prefix" Record "${Manifest}")
  set(Prefix "")
  if(EXISTS "${Record}")
    file(READ "${Record}" Prefix)
  endif()
  file(STRINGS "${Manifest}" Files)
  set(Folders "")
  foreach(File IN LISTS Files)
    if(EXISTS "${File}" OR IS_SYMLINK "${File}")
      message(STATUS "Removing ${File}")
      file(REMOVE "${File}")
    endif()
    get_filename_component(Folder "${File}" DIRECTORY)
    list(APPEND Folders "${Folder}")
  endforeach()
  # Deepest first, so that a folder is looked at once its subfolders are gone.
  list(REMOVE_DUPLICATES Folders)
  list(SORT Folders ORDER DESCENDING)
  foreach(Folder IN LISTS Folders)
    below_prefix("${Folder}" "${Prefix}" Below)
    while(Below)
      if(IS_DIRECTORY "${Folder}" AND NOT IS_SYMLINK "${Folder}")
        file(GLOB Entries LIST_DIRECTORIES true "${Folder}/*" "${Folder}/.*")
        if(Entries)
          break()
        endif()
        message(STATUS "Removing ${Folder}/")
        file(REMOVE_RECURSE "${Folder}")
      elseif(EXISTS "${Folder}" OR IS_SYMLINK "${Folder}")
        break()
      endif()
      # A folder already gone, such as the program's folder removed with its settings
      # file, still leads to its parent.
      get_filename_component(Folder "${Folder}" DIRECTORY)
      below_prefix("${Folder}" "${Prefix}" Below)
    endwhile()
  endforeach()
  file(REMOVE "${Manifest}" "${Record}")
endforeach()
