# Included by cpack for the Debian package: fills the package's Depends from what the
# executable links (dpkg-shlibdeps), and its Recommends from what the desktop dialog module
# links, so that the terminal face installs without GTK.
#   deb_required     binaries whose libraries the package must depend on
#   deb_recommended  binaries whose libraries it only recommends
set(args -O)
foreach(binary IN LISTS deb_required)
  list(APPEND args -e${binary})
endforeach()
if(deb_recommended)
  list(APPEND args -dRecommends)
  foreach(binary IN LISTS deb_recommended)
    list(APPEND args -e${binary})
  endforeach()
endif()

# dpkg-shlibdeps insists on running in a source tree: give it an empty one.
string(RANDOM LENGTH 8 salt)
set(tree "$ENV{TMPDIR}")
if(NOT tree)
  set(tree /tmp)
endif()
set(tree "${tree}/morvalen-shlibdeps-${salt}")
file(MAKE_DIRECTORY "${tree}/debian")
file(TOUCH "${tree}/debian/control")
execute_process(COMMAND dpkg-shlibdeps ${args}
  WORKING_DIRECTORY "${tree}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${tree}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed:\n${err}")
endif()

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "")
string(REPLACE "\n" ";" lines "${out}")
foreach(line IN LISTS lines)
  if(line MATCHES "^shlibs:Depends=(.*)$")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^shlibs:Recommends=(.*)$")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies:\n${out}\n${err}")
endif()
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
if(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
  message(STATUS "Recommends: ${CPACK_DEBIAN_PACKAGE_RECOMMENDS}")
endif()
