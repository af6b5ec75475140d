# The install step of the host build (cmake --install, or scripts/install.sh, which
# also builds the modules and a Release packer):
#   PREFIX/bin/zoxpak
#   PREFIX/share/zoxpak/zoxsfx32.exe, zoxsfx64.exe   (the modules named in ZOX_MODULES)
#   PREFIX/share/man/man1/zoxpak.1
#   PREFIX/share/bash-completion/completions/zoxpak
# The packer finds the modules of `-sfx 32` and `-sfx 64` in ../share/zoxpak beside
# its own folder, and in the data folder of the prefix it was built for.
include(GNUInstallDirs)

set(ZOX_MODULES "" CACHE STRING
  "Built installer modules (zoxsfx32.exe, zoxsfx64.exe) that the install step puts beside the packer")

file(RELATIVE_PATH ZOX_MODULE_DIR_FROM_BIN
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zoxpak)
target_compile_definitions(zoxpak PRIVATE
  ZOXPAK_VERSION="${PROJECT_VERSION}"
  ZOXPAK_MODULE_DIR="${CMAKE_INSTALL_FULL_DATADIR}/zoxpak"
  ZOXPAK_MODULE_DIR_FROM_BIN="${ZOX_MODULE_DIR_FROM_BIN}")

# A sanitized packer is a test build: several times slower, many times the memory.
if(ZOX_SANITIZE)
  install(CODE "message(FATAL_ERROR \"This build has the sanitizers (a test build); install from a \"
    \"Release build without them: scripts/install.sh, or -DCMAKE_BUILD_TYPE=Release -DZOX_SANITIZE=OFF\")")
endif()
install(TARGETS zoxpak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ZOX_MODULES)
  install(FILES ${ZOX_MODULES} DESTINATION ${CMAKE_INSTALL_DATADIR}/zoxpak)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/doc/zoxpak.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/tools/zoxpak/completion.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zoxpak)
