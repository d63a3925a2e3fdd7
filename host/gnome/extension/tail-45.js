export default class BaylarkWindowsExtension extends Extension {
    enable() {
        this._service = baylarkWindows(Gio, GLib, Meta, Main);
        this._service.enable();
    }

    disable() {
        if (this._service) this._service.disable();
        this._service = null;
    }
}
