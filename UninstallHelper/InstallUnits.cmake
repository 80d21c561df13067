# Writes the helper's socket and service units for the install prefix and installs them (run by
# `cmake --install`; the variables come from the install rule before it).
set(helper_program "${CMAKE_INSTALL_PREFIX}/${helper_libexec}/corvane-uninstall-helper")
if(IS_ABSOLUTE "${unit_dir}")
  set(destination "${unit_dir}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${unit_dir}")
endif()
# A folder of this install alone, so two installs of one build never share a file.
string(RANDOM LENGTH 12 token)
set(staging "${unit_staging_base}/units-${token}")
configure_file("${unit_templates}/uninstall-helper.socket.in" "${staging}/${helper_service}.socket"
  @ONLY)
configure_file("${unit_templates}/uninstall-helper.service.in"
  "${staging}/${helper_service}.service" @ONLY)
file(INSTALL DESTINATION "${destination}" TYPE FILE
  FILES "${staging}/${helper_service}.socket" "${staging}/${helper_service}.service")
file(REMOVE_RECURSE "${staging}")
