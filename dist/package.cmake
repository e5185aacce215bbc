# A Debian package of the install tree (scripts/package.sh makes it). Its
# dependencies are those dpkg-shlibdeps finds for the program, the sound theme
# whose bell plays for a missing sound, and iproute2, with which the launcher
# finds the machine's own network. It recommends a colour emoji font, without
# which the emoji that peers send show as empty boxes, and the toolkit's
# Wayland platform, with which it runs on a Wayland desktop that has no
# XWayland (or when the user asks for Wayland): recommended, so that apt
# brings it by default, and not a dependency, since on X11 and through
# XWayland it is never loaded.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "The Kestrova developers")
set(CPACK_PACKAGE_CONTACT "The Kestrova developers <maintainers@users.noreply.c-seed-1fa46d68.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chat with the computers of the local network, without a server")
set(CPACK_PACKAGE_DESCRIPTION "\
Kestrova is a small chat program for the computers of one local network.
There is no server and no account: every running Kestrova listens on one
TCP port and, at start and whenever the network comes back or changes,
tries to connect to that port on every address of a range of the local
network. Every connection is an online contact.
.
Started from the desktop menu, it runs in ~/.config/kestrova, where the
first start writes a settings file for the machine's own network.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/kestrova/kestrova)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sound-theme-freedesktop, iproute2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
