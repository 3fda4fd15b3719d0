# `cpack -G DEB` in a build tree makes gleaner_<version>_<arch>.deb from what `cmake --install`
# puts in place. Its Depends come from dpkg-shlibdeps (package dpkg-dev), so they name the
# Debian packages of the libraries the programs really link.
set(CPACK_PACKAGE_NAME gleaner)
set(CPACK_PACKAGE_VENDOR "gleaner developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture collector for LOFTER blogs")
set(CPACK_PACKAGE_DESCRIPTION "gleaner lists the posts of a LOFTER blog as albums and downloads \
their pictures into a folder tree named by the user's rules, from a window or from the command line.")
set(CPACK_PACKAGE_CONTACT "gleaner developers <maintainers@users.noreply.c-seed-5cbfff88.example>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl speaks https through the system's certificate store.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)

include(CPack)
