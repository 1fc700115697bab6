# What `cmake --install` puts in place for other projects: the library with
# its soname links, the public header, a CMake package (find_package(qvxconv
# CONFIG) gives qvxconv::qvxconv) with its version file, and qvxconv.pc for
# pkg-config.
include(CMakePackageConfigHelpers)

set(QVX_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/qvxconv")

install(TARGETS qvxconv EXPORT qvxconvTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/qvxconv.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT qvxconvTargets NAMESPACE qvxconv:: DESTINATION ${QVX_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/qvxconvConfig.cmake.in
  "${CMAKE_CURRENT_BINARY_DIR}/qvxconvConfig.cmake"
  INSTALL_DESTINATION ${QVX_INSTALL_CMAKEDIR})
# A later minor version keeps the interface of an earlier one; a new major
# version does not.
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/qvxconvConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/qvxconvConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/qvxconvConfigVersion.cmake"
        DESTINATION ${QVX_INSTALL_CMAKEDIR})

# pkg-config paths. The prefix is found from where the .pc file lies, so
# that `cmake --install --prefix` anywhere gives a file that points home.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QVX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(QVX_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(QVX_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(QVX_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/qvxconv.pc.in "${CMAKE_CURRENT_BINARY_DIR}/qvxconv.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/qvxconv.pc"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
