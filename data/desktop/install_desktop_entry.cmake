# Included by the install script: installs the desktop entry ENTRY (built with
# Exec=lorvanta, as the portable archive carries it) into DESTINATION under the install
# prefix, with Exec naming the installed PROGRAM (relative to the prefix) by its
# absolute path. A menu starts the program at once after a per-user install, whose
# ~/.local/bin joins PATH only at the next login.
#
# A desktop entry quotes an argument of Exec in double quotes, escapes ", `, $
# and \ in it with a backslash and writes % as %%; a string value then doubles every
# backslash.
set(Program "${CMAKE_INSTALL_PREFIX}/${PROGRAM}")
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" Quoted "${Program}")
string(REPLACE "\\" "\\\\" Quoted "${Quoted}")
string(REPLACE "%" "%%" Quoted "${Quoted}")
file(READ "${ENTRY}" Entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=\"${Quoted}\"" Entry "${Entry}")
get_filename_component(Name "${ENTRY}" NAME)
set(Installed "${WORK_DIR}/${Name}")
file(WRITE "${Installed}" "${Entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DESTINATION}" TYPE FILE FILES "${Installed}")
