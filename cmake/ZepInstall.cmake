# The installed tree: the program folder <prefix>/lib/zep as build/bin holds it, links
# in <prefix>/bin to the programs users start, the library with its SONAME, its header
# and pkg-config file, the desktop entries, file types and icons, and the manual pages.
include(GNUInstallDirs)
set(ZEP_PROGRAM_DIR lib/zep)
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR})
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_BINDIR are relative to the prefix")
endif()

# zep_install_manpage(<file> <section>): man/<file> with the version filled in.
function(zep_install_manpage file section)
  configure_file(${CMAKE_SOURCE_DIR}/man/${file} ${CMAKE_BINARY_DIR}/man/${file} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# zep_install_link(<link> <target>): a relative symbolic link, both paths below the prefix.
function(zep_install_link link target)
  get_filename_component(folder ${link} DIRECTORY)
  get_filename_component(name ${link} NAME)
  file(RELATIVE_PATH relative /${folder} /${target})
  install(CODE "
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")
    message(STATUS \"Installing: \${folder}/${name} -> ${relative}\")
    file(MAKE_DIRECTORY \"\${folder}\")
    file(CREATE_LINK \"${relative}\" \"\${folder}/${name}\" SYMBOLIC)")
endfunction()

# zep_install_program(<target> [LAUNCHER]): the target at its place in the program folder
# (interne/ for what is built there). LAUNCHER: started by users, so also linked into
# <prefix>/bin, with its manual page man/<name>.1.
function(zep_install_program target)
  cmake_parse_arguments(ARG "LAUNCHER" "" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(built ${target} RUNTIME_OUTPUT_DIRECTORY)
  else()
    get_target_property(built ${target} LIBRARY_OUTPUT_DIRECTORY)
  endif()
  if(NOT built)
    set(built ${ZEP_BIN_DIR})
  endif()
  file(RELATIVE_PATH below ${ZEP_BIN_DIR} ${built})
  set(destination ${ZEP_PROGRAM_DIR})
  if(below)
    string(APPEND destination /${below})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${destination} LIBRARY DESTINATION ${destination})
  if(ARG_LAUNCHER)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/man/${target}.1)
      message(FATAL_ERROR "${target} is started from the PATH: man/${target}.1 is missing")
    endif()
    zep_install_link(${CMAKE_INSTALL_BINDIR}/${target} ${destination}/${target})
    zep_install_manpage(${target}.1 1)
  endif()
endfunction()

zep_install_program(zep LAUNCHER)
zep_install_program(zepxfer LAUNCHER)
zep_install_program(zepscript LAUNCHER)
zep_install_program(docrun LAUNCHER)
zep_install_program(setup)
zep_install_program(officewarm)
zep_install_program(_VantaChart)
zep_install_program(_VantaWord)
zep_install_program(_VantaExcel)
# Updates from the host and the per-user registrar have no place in a package: the
# package manager brings the programs and the file types.
if(NOT ZEP_PACKAGE_BUILD)
  zep_install_program(zeprestart)
  zep_install_program(assocreg)
endif()
install(PROGRAMS zep/ui/cl.sh zepxfer/zexcel1.sh zepxfer/zexcel2.sh DESTINATION ${ZEP_PROGRAM_DIR})
install(DIRECTORY ${ZEP_INTERNE_DIR}/ DESTINATION ${ZEP_PROGRAM_DIR}/interne
  FILES_MATCHING PATTERN "*.gif" PATTERN "*.jpg")

# The library: libzeplink.so.1 (SONAME) for every program, the development link, header
# and pkg-config file for C programmers; zepxfer loads libzeplink.so from its own
# folder, where a link names the installed library.
install(TARGETS zeplink LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES zeplink/zeplink.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The prefix is the one of the install (cmake --install --prefix may give another).
set(ZEP_PC_PREFIX "@ZEP_PC_PREFIX@")
configure_file(cmake/zeplink.pc.in ${CMAKE_BINARY_DIR}/zeplink.pc.in @ONLY)
install(CODE "
  file(READ \"${CMAKE_BINARY_DIR}/zeplink.pc.in\" text)
  string(REPLACE \"@ZEP_PC_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
  set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/zeplink.pc\")
  message(STATUS \"Installing: \${pc}\")
  file(WRITE \"\${pc}\" \"\${text}\")")
zep_install_manpage(zeplink.3 3)
get_target_property(ZEP_ZEPLINK_SOVERSION zeplink SOVERSION)
zep_install_link(${ZEP_PROGRAM_DIR}/libzeplink.so ${CMAKE_INSTALL_LIBDIR}/libzeplink.so.${ZEP_ZEPLINK_SOVERSION})

install(DIRECTORY ${ZEP_SYSTEM_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR})
