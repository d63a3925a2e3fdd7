// GNOME Shell 43 and 44: modules through imports.
const { Gio, GLib, Meta } = imports.gi;
const Main = imports.ui.main;
