# Installing Morvalen, and the packages built from the same rules by cpack.
#
# Morvalen keeps its settings beside its executable, so the ordinary install is one flat
# folder of the user's own (cmake --install --prefix <folder>), with these components:
#   app       the executable, the sample settings morvalen.sample.ini (and on Linux the
#             autostart helper, the systemd user units it enables for hourly runs and the
#             desktop dialog module)
#   settings  morvalen.ini, copied from the sample only when there is none yet
# The packages pick what they need:
#   Windows  NSIS setup  app only; the installer script itself makes morvalen.ini when
#                        missing, so that a reinstall never replaces it and the
#                        uninstaller leaves it
#            ZIP         app and settings: unpack and run
#   Linux    DEB         the component "deb": the same files in the system's places
#                        (GNUInstallDirs under /usr); the settings then live in
#                        ~/.config/morvalen/, which the program looks at when there are
#                        none beside the executable

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(sample_ini ${PROJECT_SOURCE_DIR}/dist/${PLATFORM_DIR}/morvalen.ini)

install(TARGETS morvalen morvalen-tasks RUNTIME DESTINATION . COMPONENT app)
install(FILES ${sample_ini} DESTINATION . RENAME morvalen.sample.ini COMPONENT app)
install(CODE "
  set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/morvalen.ini\")
  if(NOT EXISTS \"\${target}\")
    message(STATUS \"Installing sample settings: \${target}\")
    file(COPY_FILE \"${sample_ini}\" \"\${target}\")
  else()
    message(STATUS \"Keeping existing settings: \${target}\")
  endif()" COMPONENT settings)

set(CPACK_PACKAGE_NAME Morvalen)
set(CPACK_PACKAGE_VENDOR "${MORVALEN_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reminder of recurring chores that starts them on request")
# The maintainer's address, shown in the package and its changelog.
set(MORVALEN_CONTACT "maintainers@users.noreply.c-seed-ba68ba58.example")
set(CPACK_PACKAGE_CONTACT "${MORVALEN_COMPANY} <${MORVALEN_CONTACT}>")
# Release builds carry debug information for debugging in the build tree; what is shipped
# is stripped.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES TRUE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackGenerators.cmake)

if(WIN32)
  set(CPACK_GENERATOR NSIS ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Morvalen)
  # Our own installer script: per user, no administrator, sample settings kept (the stock
  # one installs for all users into Program Files, where the program cannot write its dates).
  list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
  set(CPACK_NSIS_PACKAGE_NAME Morvalen)
  set(CPACK_NSIS_DISPLAY_NAME Morvalen)
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  # Read by our installer script (cpack hands it only variables named CPACK_*).
  set(CPACK_MORVALEN_COPYRIGHT "${MORVALEN_COPYRIGHT}")
  set(CPACK_MORVALEN_ICON "${MORVALEN_ICON_ICO}")
  set(MORVALEN_SETUP_NAME Morvalen-${PROJECT_VERSION}-win64-setup)
  set(MORVALEN_ZIP_NAME Morvalen-${PROJECT_VERSION}-win64-portable)
  file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "
if(CPACK_GENERATOR STREQUAL \"NSIS\")
  set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};Morvalen;app;/\")
  set(CPACK_PACKAGE_FILE_NAME ${MORVALEN_SETUP_NAME})
elseif(CPACK_GENERATOR STREQUAL \"ZIP\")
  set(CPACK_PACKAGE_FILE_NAME ${MORVALEN_ZIP_NAME})
endif()
")
else()
  include(GNUInstallDirs)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvalen)

  install(PROGRAMS dist/linux/morvalen-autostart DESTINATION . COMPONENT app)
  # The hourly runs: morvalen-autostart on --hourly writes the user's own copies of these,
  # naming the executable beside it (the folder may have moved since it was installed).
  set(systemd_units dist/linux/systemd/morvalen.service dist/linux/systemd/morvalen.timer)
  install(FILES ${systemd_units} DESTINATION . COMPONENT app)
  # The icon goes into the icon theme of the data folder the install lies in: for the usual
  # ~/.local/share/morvalen that is the user's own, ~/.local/share/icons, where the desktop,
  # the autostart entry and the dialogs find it by its name.
  install(FILES ${MORVALEN_ICON_SVG} DESTINATION ../icons/hicolor/scalable/apps COMPONENT app)

  # Debian wants manual pages and changelogs compressed at the highest level, without
  # time stamps, so that the package is the same each time it is built.
  set(gz_dir ${CMAKE_BINARY_DIR}/deb)
  set(gz_files)
  foreach(doc morvalen.1 morvalen-tasks.1 morvalen-autostart.1 morvalen.ini.5 changelog)
    add_custom_command(OUTPUT ${gz_dir}/${doc}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gz_dir}
      COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${PROJECT_SOURCE_DIR}/dist/linux/${doc} ${gz_dir}/${doc}.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/dist/linux/${doc}
      VERBATIM)
    list(APPEND gz_files ${gz_dir}/${doc}.gz)
  endforeach()
  add_custom_target(morvalen_package_docs ALL DEPENDS ${gz_files})

  install(TARGETS morvalen morvalen-tasks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT deb EXCLUDE_FROM_ALL)
  install(PROGRAMS dist/linux/morvalen-autostart DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${sample_ini} DESTINATION ${CMAKE_INSTALL_DATADIR}/morvalen
    RENAME morvalen.sample.ini COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES dist/linux/morvalen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT deb EXCLUDE_FROM_ALL)
  # User units, enabled by no one but the user (morvalen-autostart on --hourly); their
  # ExecStart is the packaged /usr/bin/morvalen.
  install(FILES ${systemd_units} DESTINATION lib/systemd/user COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${MORVALEN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES dist/linux/example.c_seed_ba68ba58.Morvalen.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${gz_dir}/morvalen.1.gz ${gz_dir}/morvalen-tasks.1.gz
    ${gz_dir}/morvalen-autostart.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${gz_dir}/morvalen.ini.5.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES dist/linux/copyright ${gz_dir}/changelog.gz DESTINATION ${docdir}
    COMPONENT deb EXCLUDE_FROM_ALL)

  set(CPACK_DEBIAN_PACKAGE_NAME morvalen)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
  set(MORVALEN_DEB_NAME morvalen_${PROJECT_VERSION}_${deb_arch}.deb)
  set(CPACK_DEBIAN_FILE_NAME ${MORVALEN_DEB_NAME})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Morvalen reminds you of your recurring chores (update the virus signatures,
make a backup, water the plants) and starts them when you say so. Each start
is one pass: it asks about every task that has fallen due, runs the task's
command on Yes, and moves the task's reminder date on by its rhythm (hours,
days, weeks, months, or once). For "antivirus" tasks it also checks whether
the scanner's signature file was updated.

The settings live in ~/.config/morvalen/morvalen.ini; a sample explains every
key. It asks in desktop dialogs (GTK 3, recommended) or in the terminal it
runs in. morvalen-autostart on lets it start at every login (on --hourly:
also every hour of the desktop session).]=])
  # The dependencies come from the binaries themselves, as dpkg-shlibdeps finds them, with
  # one twist it cannot be told through CPack: what only the desktop dialogs need is
  # recommended, not required, because without it Morvalen asks in the terminal.
  set(deb_required "$<TARGET_FILE:morvalen>;$<TARGET_FILE:morvalen-tasks>")
  set(deb_recommended)
  if(TARGET morvalen_gtk)
    # The desktop dialog module: beside the executable in a flat install, and where the
    # executable looks for it from /usr/bin in the package.
    install(TARGETS morvalen_gtk morvalen_tasks_gtk LIBRARY DESTINATION . COMPONENT app)
    install(TARGETS morvalen_gtk morvalen_tasks_gtk LIBRARY DESTINATION lib/morvalen
      COMPONENT deb EXCLUDE_FROM_ALL)
    set(deb_recommended "$<TARGET_FILE:morvalen_gtk>;$<TARGET_FILE:morvalen_tasks_gtk>")
  endif()
  file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};Morvalen;deb;/\")
  set(deb_required \"${deb_required}\")
  set(deb_recommended \"${deb_recommended}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/DebDepends.cmake\")
endif()
")
endif()

include(CPack)

# The packages are built and tried by the tests: cpack first, then the install tests.
if(MORVALEN_BUILD_TESTS)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME packages.build
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(packages.build PROPERTIES FIXTURES_SETUP packages TIMEOUT 300)
  if(WIN32)
    # Test-only stand-in for schtasks.exe, which shows the task the setup registers.
    add_executable(schtasks_recorder WIN32 ${PROJECT_SOURCE_DIR}/tests/packages/win32/schtasks_recorder.cpp)
    target_link_options(schtasks_recorder PRIVATE -municode -static)
    target_link_libraries(schtasks_recorder PRIVATE shell32)
    set(package_test test_setup)
    set(package_env
      MORVALEN_SETUP=${CMAKE_BINARY_DIR}/${MORVALEN_SETUP_NAME}.exe
      MORVALEN_ZIP=${CMAKE_BINARY_DIR}/${MORVALEN_ZIP_NAME}.zip
      MORVALEN_SCHTASKS_RECORDER=$<TARGET_FILE:schtasks_recorder>)
  else()
    set(package_test test_deb)
    set(package_env MORVALEN_DEB=${CMAKE_BINARY_DIR}/${MORVALEN_DEB_NAME})
    if(TARGET morvalen_gtk)
      list(APPEND package_env MORVALEN_WITH_GTK=1)
    endif()
  endif()
  add_test(NAME packages.${package_test}
    COMMAND ${Python3_EXECUTABLE} -m unittest -v ${package_test}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/packages)
  set_tests_properties(packages.${package_test} PROPERTIES FIXTURES_REQUIRED packages TIMEOUT 300
    ENVIRONMENT "${package_env};MORVALEN_SAMPLE=${sample_ini}")
endif()
