# Run by cmake --install: writes the files of contrib/ that name installed
# programs and files, for the prefix installed to (and under DESTDIR):
# the service script; from telomira.service.in the user units
# telomira.service and telomira@.service (one Telomira per phone line) and
# the example of a system unit; the logrotate configuration and the user
# unit that runs it, which its timer starts.
# Set before it runs: TELOMIRA_SOURCE_DIR, and the directories of
# GNUInstallDirs relative to the prefix: TELOMIRA_BINDIR, TELOMIRA_DATADIR,
# TELOMIRA_DOCDIR.

set(bin "${CMAKE_INSTALL_PREFIX}/${TELOMIRA_BINDIR}")
set(TELOMIRA_BINARY "${bin}/telomira")
set(TELOMIRA_SERVICE "${bin}/telomira-service")
set(TELOMIRA_LOGROTATE_CONF "${CMAKE_INSTALL_PREFIX}/${TELOMIRA_DATADIR}/telomira/logrotate.conf")
set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(user_units "${installed}/${TELOMIRA_DATADIR}/systemd/user")
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# A line of the source that holds only @TELOMIRA_..._LINES@ becomes the
# lines of that variable, each ended by a line feed, or goes.
function(telomira_write source output)
  message(STATUS "Installing: ${output}")
  file(READ "${TELOMIRA_SOURCE_DIR}/contrib/${source}" text)
  foreach(lines ACCOUNT DATA)
    string(REPLACE "@TELOMIRA_${lines}_LINES@\n" "${TELOMIRA_${lines}_LINES}" text "${text}")
  endforeach()
  file(CONFIGURE OUTPUT "${output}" CONTENT "${text}" @ONLY)
  file(CHMOD "${output}" PERMISSIONS ${ARGN})
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${output}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

telomira_write(telomira-service.in "${installed}/${TELOMIRA_BINDIR}/telomira-service"
               ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)

# The user units: data in the home directory.
function(telomira_user_unit file name description)
  set(TELOMIRA_NAME ${name})
  set(TELOMIRA_DESCRIPTION "${description}")
  set(TELOMIRA_ACCOUNT_LINES "")
  set(TELOMIRA_DATA "%h/${name}")
  set(TELOMIRA_DATA_LINES "ExecStartPre=mkdir -p ${TELOMIRA_DATA}\n")
  set(TELOMIRA_TARGET default.target)
  telomira_write(telomira.service.in "${user_units}/${file}" ${readable})
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
telomira_user_unit(telomira.service telomira "")
telomira_user_unit(telomira@.service telomira-%i " on line %i")

# The system unit: its own user in the group of the serial ports, data in
# /var/lib/telomira, the tmux socket in /run/telomira.
set(TELOMIRA_NAME telomira)
set(TELOMIRA_DESCRIPTION "")
set(TELOMIRA_ACCOUNT_LINES "User=telomira\nSupplementaryGroups=dialout\nEnvironment=XDG_RUNTIME_DIR=%t\n")
set(TELOMIRA_DATA "%S/telomira")
set(TELOMIRA_DATA_LINES "StateDirectory=telomira\nStateDirectoryMode=0750\n")
set(TELOMIRA_TARGET multi-user.target)
telomira_write(telomira.service.in "${installed}/${TELOMIRA_DOCDIR}/examples/system/telomira.service" ${readable})

telomira_write(telomira.logrotate.in "$ENV{DESTDIR}${TELOMIRA_LOGROTATE_CONF}" ${readable})
telomira_write(telomira-logrotate.service.in "${user_units}/telomira-logrotate.service" ${readable})
