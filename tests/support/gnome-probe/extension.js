// The desktop tests' own view of GNOME Shell, independent of Baylark's extension: every window
// as Mutter holds it, and the overview left (GNOME Shell starts in it). Tests only.
const { Gio, Meta } = imports.gi;
const Main = imports.ui.main;

const ProbeInterface = `
<node>
  <interface name="org.baylark.TestProbe">
    <method name="State"><arg type="s" direction="out"/></method>
    <method name="LeaveOverview"/>
  </interface>
</node>`;

let exported = null, owner = 0, startup = 0;

const probe = {
    State() {
        const windows = global.display.sort_windows_by_stacking(global.display.list_all_windows());
        const area = global.workspace_manager.get_active_workspace().get_work_area_for_monitor(global.display.get_primary_monitor());
        return JSON.stringify({
            windows: windows.map((w, z) => {
                const r = w.get_frame_rect();
                let c = r;
                try { c = w.frame_rect_to_client_rect(r); } catch (e) { /* as the frame */ }
                return {
                    id: String(w.get_id()), title: w.get_title() || "", cls: w.get_wm_class() || "", pid: w.get_pid(),
                    x: r.x, y: r.y, w: r.width, h: r.height, cx: c.x, cy: c.y, cw: c.width, ch: c.height,
                    minimized: w.minimized,
                    maximized: w.get_maximized() === Meta.MaximizeFlags.BOTH,
                    focus: global.display.focus_window === w, full: w.is_fullscreen(), z: z,
                };
            }),
            area: [area.x, area.y, area.width, area.height],
            overview: Main.overview.visible,
            starting: !!Main.layoutManager._startingUp,
        });
    },
    LeaveOverview() { Main.overview.hide(); },
};

function init() {}

function enable() {
    // GNOME Shell opens the overview once its start-up is complete: left as soon as it is.
    if (Main.layoutManager._startingUp)
        startup = Main.layoutManager.connect("startup-complete", () => Main.overview.hide());
    exported = Gio.DBusExportedObject.wrapJSObject(ProbeInterface, probe);
    exported.export(Gio.DBus.session, "/org/baylark/TestProbe");
    owner = Gio.bus_own_name_on_connection(Gio.DBus.session, "org.baylark.TestProbe", Gio.BusNameOwnerFlags.NONE, null, null);
}

function disable() {
    if (startup) Main.layoutManager.disconnect(startup);
    startup = 0;
    if (owner) Gio.bus_unown_name(owner);
    if (exported) exported.unexport();
    owner = 0;
    exported = null;
}
