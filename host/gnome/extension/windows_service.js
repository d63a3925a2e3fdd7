// Baylark's window service inside GNOME Shell. GNOME offers other programs no interface for
// their windows; with this extension enabled, Baylark lists, closes, minimizes, maximizes,
// restores, activates, hides and places them through org.baylark.Windows1 on the session bus
// (the object /org/baylark/Windows of the name org.baylark.Windows). Windows and outputs are
// written as Baylark reads them from the KWin script too: one window is
//   [id, title, class, pid, frame x, y, w, h, client x, y, w, h, states, owner id, order]
// and one output [x, y, w, h, work area x, y, w, h].
//
// The build puts the module head of the GNOME Shell it is for (imports for 43 and 44, ES modules
// from 45 on) in front of this and the entry points after it.

const BaylarkWindowsInterface = `
<node>
  <interface name="org.baylark.Windows1">
    <method name="List"><arg type="s" name="windows" direction="out"/></method>
    <method name="Window">
      <arg type="s" name="id" direction="in"/><arg type="s" name="window" direction="out"/>
    </method>
    <method name="Active"><arg type="s" name="id" direction="out"/></method>
    <method name="Outputs"><arg type="s" name="outputs" direction="out"/></method>
    <method name="Stacking"><arg type="s" name="stacking" direction="out"/></method>
    <method name="Act">
      <arg type="s" name="action" direction="in"/><arg type="s" name="id" direction="in"/>
      <arg type="s" name="unhide" direction="in"/><arg type="b" name="done" direction="out"/>
    </method>
    <method name="Hide">
      <arg type="s" name="id" direction="in"/><arg type="s" name="memo" direction="out"/>
    </method>
    <method name="Place">
      <arg type="s" name="id" direction="in"/>
      <arg type="i" name="x" direction="in"/><arg type="i" name="y" direction="in"/>
      <arg type="i" name="width" direction="in"/><arg type="i" name="height" direction="in"/>
      <arg type="b" name="done" direction="out"/>
    </method>
    <signal name="Changed"><arg type="s" name="kind"/></signal>
  </interface>
</node>`;

function baylarkWindows(Gio, GLib, Meta, Main) {
    const Listed = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG,
        Meta.WindowType.UTILITY, Meta.WindowType.TOOLBAR, Meta.WindowType.SPLASH];

    let exported = null, owner = 0, changeSource = 0;
    const signals = [];          // [object, handler id] to disconnect
    const watchedWindows = new Map(); // window → handler ids
    // Windows Mutter has placed and drawn: a new one counts from its first frame on, since a
    // window acted on before Mutter has placed it would be placed again over what was done.
    const ready = new Set();

    const now = () => global.get_current_time();
    const idOf = w => String(w.get_id());
    const listed = w => !!w && ready.has(w) && !w.is_override_redirect() && Listed.includes(w.get_window_type());
    const allWindows = () => global.display.list_all_windows().filter(listed);
    const find = id => allWindows().find(w => idOf(w) === id) || null;
    const rect = r => [r.x, r.y, r.width, r.height];

    function record(w) {
        const frame = w.get_frame_rect();
        let client = frame;
        try { client = w.frame_rect_to_client_rect(frame); } catch (e) { /* as the frame */ }
        let states = 0;
        if (w.minimized) states |= 1;
        if (w.get_maximized() === Meta.MaximizeFlags.BOTH) states |= 2;
        if (global.display.focus_window === w) states |= 4;
        if (w.is_fullscreen()) states |= 8;
        // Mutter allows no resizing of a maximized, tiled or full-screen window either; a
        // window of one size is never any of those.
        if (!w.allows_resize() && w.get_maximized() === 0 && !w.is_fullscreen()) states |= 16;
        if (w.get_window_type() !== Meta.WindowType.NORMAL || w.get_transient_for()) states |= 32;
        let modal = false;
        w.foreach_transient(t => {
            if (t.get_window_type() === Meta.WindowType.MODAL_DIALOG && !t.minimized) modal = true;
            return true;
        });
        if (modal) states |= 64;
        const parent = w.get_transient_for();
        return [idOf(w), w.get_title() || "", w.get_wm_class() || "", w.get_pid() > 0 ? w.get_pid() : 0]
            .concat(rect(frame), rect(client), [states, parent ? idOf(parent) : "", w.get_stable_sequence()]);
    }

    function outputs() {
        const out = [], n = global.display.get_n_monitors(), primary = global.display.get_primary_monitor();
        const workspace = global.workspace_manager.get_active_workspace();
        // The primary monitor first: "the screen" when NewLark's window is on none.
        const order = [primary].concat([...Array(n).keys()].filter(i => i !== primary));
        for (const i of order) {
            if (i < 0 || i >= n) continue;
            out.push(rect(global.display.get_monitor_geometry(i)).concat(rect(workspace.get_work_area_for_monitor(i))));
        }
        return out;
    }

    function activate(w) {
        if (w.minimized) w.unminimize();
        Main.activateWindow(w, now());
    }

    const service = {
        List() {
            return JSON.stringify(global.display.sort_windows_by_stacking(allWindows()).reverse().map(record));
        },
        Window(id) {
            const w = find(id);
            return w ? JSON.stringify(record(w)) : "";
        },
        Active() {
            const w = global.display.focus_window;
            return listed(w) ? idOf(w) : "";
        },
        Outputs() { return JSON.stringify(outputs()); },
        Stacking() {
            const w = global.display.focus_window;
            return JSON.stringify({
                ids: global.display.sort_windows_by_stacking(allWindows()).reverse().map(idOf),
                active: listed(w) ? idOf(w) : "",
            });
        },
        Act(action, id, unhide) { return told(act(action, id, unhide)); },
        Hide(id) { return told(hide(id)); },
        Place(id, x, y, width, height) { return told(place(id, x, y, width, height)); },
    };

    function act(action, id, unhide) {
        const w = find(id);
        if (!w) return false;
        const hidden = unhide !== "";
        const maximized = w.get_maximized() === Meta.MaximizeFlags.BOTH;
        switch (action) {
        case "close": w.delete(now()); break;
        case "minimize": w.minimize(); break;
        case "maximize": w.maximize(Meta.MaximizeFlags.BOTH); activate(w); break;
        case "restore":
            if (hidden || w.minimized) activate(w);
            else {
                if (maximized) w.unmaximize(Meta.MaximizeFlags.BOTH);
                activate(w);
            }
            break;
        case "normal":
            if (maximized) w.unmaximize(Meta.MaximizeFlags.BOTH);
            activate(w);
            break;
        case "activate": activate(w); break;
        default: return false;
        }
        return true;
    }

    // Mutter lets no one else take a window off the screen for good: it is minimized, and
    // Baylark counts it as hidden until it shows it again.
    function hide(id) {
        const w = find(id);
        if (!w) return "";
        w.minimize();
        return "minimized";
    }

    function place(id, x, y, width, height) {
        const w = find(id);
        if (!w) return false;
        if (w.get_maximized()) w.unmaximize(Meta.MaximizeFlags.BOTH);
        w.move_resize_frame(true, x, y, width, height);
        // An X client's window takes the size from that but keeps its place: it is moved on
        // its own after. (A native window is not: a move would undo its pending new size.)
        if (w.get_client_type() === Meta.WindowClientType.X11) w.move_frame(true, x, y);
        return true;
    }

    // One notice of each kind per turn of the main loop, however many changes came: "windows"
    // (which there are, or anything of one) or "stacking" (only their order and the active one).
    const pending = new Set();
    function emit() {
        for (const kind of pending)
            if (exported) exported.emit_signal("Changed", new GLib.Variant("(s)", [kind]));
        pending.clear();
    }
    function changed(kind = "windows") {
        if (!exported) return;
        pending.add(kind);
        if (changeSource) return;
        changeSource = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            changeSource = 0;
            emit();
            return GLib.SOURCE_REMOVE;
        });
    }
    const restacked = () => changed("stacking");
    // The changes a call made are told before its answer: Baylark keeps what it read until it
    // is told of a change.
    function told(answer) {
        if (changeSource) {
            GLib.source_remove(changeSource);
            changeSource = 0;
            emit();
        }
        return answer;
    }

    function becomesReady(w) {
        const actor = w.get_compositor_private();
        if (!actor) {
            ready.add(w);
            return;
        }
        const id = actor.connect("first-frame", () => {
            actor.disconnect(id);
            ready.add(w);
            changed();
        });
    }

    function watch(w) {
        if (watchedWindows.has(w)) return;
        // What Baylark keeps of the windows holds until it is told of a change of any of it.
        const ids = ["notify::title", "notify::minimized", "notify::maximized-horizontally", "notify::maximized-vertically",
            "notify::wm-class", "notify::fullscreen", "position-changed", "size-changed"].map(name => w.connect(name, () => changed()));
        ids.push(w.connect("unmanaged", () => { unwatch(w); changed(); }));
        watchedWindows.set(w, ids);
    }
    function unwatch(w) {
        ready.delete(w);
        const ids = watchedWindows.get(w);
        if (!ids) return;
        for (const id of ids) w.disconnect(id);
        watchedWindows.delete(w);
    }

    return {
        enable() {
            exported = Gio.DBusExportedObject.wrapJSObject(BaylarkWindowsInterface, service);
            exported.export(Gio.DBus.session, "/org/baylark/Windows");
            owner = Gio.bus_own_name_on_connection(Gio.DBus.session, "org.baylark.Windows",
                Gio.BusNameOwnerFlags.NONE, null, null);
            signals.push([global.display, global.display.connect("window-created", (d, w) => {
                watch(w);
                becomesReady(w);
            })]);
            signals.push([global.display, global.display.connect("notify::focus-window", restacked)]);
            signals.push([global.display, global.display.connect("restacked", restacked)]);
            signals.push([global.display, global.display.connect("workareas-changed", () => changed())]);
            signals.push([Main.layoutManager, Main.layoutManager.connect("monitors-changed", () => changed())]);
            global.display.list_all_windows().forEach(w => {
                watch(w);
                ready.add(w);
            });
        },
        disable() {
            for (const [object, id] of signals) object.disconnect(id);
            signals.length = 0;
            for (const w of [...watchedWindows.keys()]) unwatch(w);
            ready.clear();
            if (changeSource) GLib.source_remove(changeSource);
            changeSource = 0;
            pending.clear();
            if (owner) Gio.bus_unown_name(owner);
            owner = 0;
            if (exported) exported.unexport();
            exported = null;
        },
    };
}
