include(CMakePackageConfigHelpers)

set(platform_headers ${CMAKE_INSTALL_INCLUDEDIR}/vexadil/platform)
set(package_directory ${CMAKE_INSTALL_LIBDIR}/cmake/Vexadil)

set_target_properties(vexadil PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(vexadil_platform PROPERTIES EXPORT_NAME platform)
# A host built against one major version never loads another: libvexadil.so.1 names the ABI.
set_target_properties(vexadil vexadil_platform PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

install(TARGETS vexadil EXPORT Vexadil INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS vexadil_platform EXPORT Vexadil INCLUDES DESTINATION ${platform_headers})
install(DIRECTORY include/vexadil DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY platform/ DESTINATION ${platform_headers} FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/vexadil DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(EXPORT Vexadil NAMESPACE Vexadil:: FILE VexadilConfig.cmake DESTINATION ${package_directory})
write_basic_package_version_file(VexadilConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VexadilConfigVersion.cmake DESTINATION ${package_directory})
