# The Windows program's version resource and manifest, and the `release`
# target, which packages the program into the build folder (cmake/package_release.cmake).

# The resource is compiled by the toolchain's windres on its own, so that the
# compiler's options never reach it; a target of this folder makes it before handover links.
configure_file(${PROJECT_SOURCE_DIR}/handover/handover.rc.in ${CMAKE_BINARY_DIR}/handover.rc @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/handover_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${PROJECT_SOURCE_DIR}/handover
    ${CMAKE_BINARY_DIR}/handover.rc ${CMAKE_BINARY_DIR}/handover_rc.o
  DEPENDS ${CMAKE_BINARY_DIR}/handover.rc ${PROJECT_SOURCE_DIR}/handover/handover.exe.manifest
  VERBATIM)
add_custom_target(version_resource DEPENDS ${CMAKE_BINARY_DIR}/handover_rc.o)
add_dependencies(handover version_resource)
target_sources(handover PRIVATE ${CMAKE_BINARY_DIR}/handover_rc.o)

# Packaged afresh on every build of the target: the archive also takes the last commit.
find_program(HANDOVER_GIT git)
add_custom_target(release
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:handover> -DOBJCOPY=${CMAKE_OBJCOPY}
    -DGIT=${HANDOVER_GIT} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DOUT=${CMAKE_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/package_release.cmake
  BYPRODUCTS ${CMAKE_BINARY_DIR}/handover-${PROJECT_VERSION}-win32.zip
    ${CMAKE_BINARY_DIR}/handover.exe.debug ${CMAKE_BINARY_DIR}/SHA256SUMS
  DEPENDS handover
  VERBATIM)
