let baylarkService = null;

function init() {}

function enable() {
    baylarkService = baylarkWindows(Gio, GLib, Meta, Main);
    baylarkService.enable();
}

function disable() {
    if (baylarkService) baylarkService.disable();
    baylarkService = null;
}
