# What each folder may include besides itself. The core is the chain
#   platform <- script <- shell <- browser <- library
# BL-DLL stands alone (it only shares the platform's string table); the Linux implementations
# sit on the platform and BL-DLL, the opening of the session's desktop on the desktops it
# chooses among, the Qt half of them also on the core it draws; the companions sit on what they
# need; the programs, tests, benchmarks and fuzz targets may use everything.
set(allowed_platform "")
set(allowed_dll platform)
set(allowed_script platform)
set(allowed_shell script platform)
set(allowed_browser shell script platform)
set(allowed_library browser shell script platform)
set(allowed_tree platform)
set(allowed_blanker script platform)
set(allowed_sysinfo script platform)
set(allowed_host platform dll)
set(allowed_host/x11 host platform dll)
set(allowed_host/wayland host platform dll)
set(allowed_host/session host host/x11 host/wayland host/compositor host/kwin host/gnome host/dbus platform dll)
set(allowed_host/qt host library browser shell script platform dll)
set(allowed_host/dbus host platform)
set(allowed_host/compositor host platform dll)
set(allowed_host/kwin host/compositor host/dbus host platform dll)
set(allowed_host/gnome host/compositor host/dbus host platform dll)
set(layers platform dll script shell browser library tree blanker sysinfo host host/x11 host/wayland host/session host/qt host/dbus host/compositor host/kwin host/gnome)
