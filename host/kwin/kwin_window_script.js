// Baylark's window service inside KWin (5.27 and 6). One copy runs for each Baylark program
// that uses the desktop; it reaches its program only: the program's bus name is written in
// below when the program loads it.
//
// KWin scripts cannot be called over D-Bus, so the script calls the program: Poll(answer)
// carries the answer to the last request, and the program's reply to it is the next request,
// as JSON. Between requests a Poll waits for its reply. Changed(kind) tells the program that
// the windows changed ("windows": which there are, or anything of a window's record) or only
// their stacking and the active one ("stacking"); each kind once between two requests.
"use strict";

var SERVICE = "@BAYLARK_SERVICE@";
var PATH = "/org/baylark/KWinWindows";
var IFACE = "org.baylark.KWinWindows";

var notified = {}; // the kinds of change told since the last request
var maximizedSeen = {}; // what KWin last said of a window's maximize state, by window id

// What the script knows of each window, by id: the window, whether it is listed, the order in
// which KWin took it on, and its record as last written (null once anything of it changed).
// Reading a window's properties is what costs: a listing reads only its place in the stack
// and the records that changed.
var known = {};
var nextOrder = 0;

function windowList() {
    var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
    var out = [];
    for (var i = 0; i < list.length; i++) out.push(list[i]);
    return out;
}
function idOf(w) { return String(w.internalId); }
function activeWindow() { return ("activeWindow" in workspace) ? workspace.activeWindow : workspace.activeClient; }
function setActive(w) {
    if ("activeWindow" in workspace) workspace.activeWindow = w;
    else workspace.activeClient = w;
}

// The windows a user sees as windows: not the desktop, panels, menus, tooltips or notices.
function isListed(w) {
    return !!w && w.managed !== false && !w.desktopWindow && !w.dock && !w.popupWindow &&
        !w.menu && !w.dropdownMenu && !w.popupMenu && !w.tooltip && !w.notification && !w.criticalNotification &&
        !w.onScreenDisplay && !w.comboBox && !w.dndIcon && !w.appletPopup && !w.outline;
}

function find(id) {
    var e = known[id];
    return e && e.listed && !e.w.deleted ? e.w : null;
}

function isMaximized(w) {
    // Newer KWins say it (as a MaximizeMode: 3 is both ways).
    if (typeof w.maximized === "number") return (w.maximized & 3) === 3;
    if (typeof w.maximizeMode === "number") return (w.maximizeMode & 3) === 3;
    var id = idOf(w);
    if (id in maximizedSeen) return maximizedSeen[id];
    // Maximized before this script saw it: it fills the area maximized windows get, to
    // within one step of its size increments (a terminal's character cell).
    var area = workspace.clientArea(KWin.MaximizeArea, w);
    var g = w.frameGeometry, unit = w.basicUnit || { width: 1, height: 1 };
    return g.x <= area.x + unit.width && g.y <= area.y + unit.height &&
        g.x + g.width >= area.x + area.width - unit.width && g.y + g.height >= area.y + area.height - unit.height;
}

function setMaximized(w, on) {
    w.setMaximize(on, on);
    maximizedSeen[idOf(w)] = on;
}

function rect(r) { return [Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)]; }

// A window's record without what depends on the others (being active, having a modal dialog
// open), and the id of the window it is a modal dialog of, open, or "".
function written(e) {
    var w = e.w, flags = 0;
    if (w.minimized) flags |= 1;
    if (isMaximized(w)) flags |= 2;
    if (w.fullScreen) flags |= 8;
    if (w.minSize && w.maxSize && w.minSize.width === w.maxSize.width && w.minSize.height === w.maxSize.height) flags |= 16;
    var parent = w.transientFor;
    if (!w.normalWindow || parent) flags |= 32;
    var client = w.clientGeometry || (w.clientSideDecorated ? w.frameGeometry : w.bufferGeometry) || w.frameGeometry;
    var owner = parent ? idOf(parent) : "";
    e.modalOf = w.modal && parent && !w.minimized ? owner : "";
    e.record = [e.id, String(w.caption), String(w.resourceClass), w.pid || 0].concat(rect(w.frameGeometry), rect(client),
        [flags, owner, e.order]);
}

// The listed windows' entries, records written, topmost first.
function topmostFirst() {
    var position = null, stack = workspace.stackingOrder;
    if (stack && stack.length !== undefined) {
        position = {};
        for (var i = 0; i < stack.length; i++) position[idOf(stack[i])] = i;
    }
    var out = [];
    for (var id in known) {
        var e = known[id];
        if (!e.listed || e.w.deleted) continue;
        if (!e.record) written(e);
        e.z = position ? (id in position ? position[id] : -1) : (e.w.stackingOrder || 0);
        out.push(e);
    }
    out.sort(function (a, b) { return b.z - a.z; });
    return out;
}

// The record as the program reads it: being active and having a modal dialog open added.
function withOthers(entries, e) {
    var active = activeWindow(), activeId = active ? idOf(active) : "";
    var r = e.record.slice();
    if (e.id === activeId) r[12] |= 4;
    for (var k = 0; k < entries.length; k++) if (entries[k].modalOf === e.id) r[12] |= 64;
    return r;
}

function outputs() {
    var out = [], desktop = workspace.currentDesktop;
    if (workspace.screens && workspace.screens.length !== undefined) {
        for (var i = 0; i < workspace.screens.length; i++) {
            var o = workspace.screens[i];
            out.push(rect(workspace.clientArea(KWin.ScreenArea, o, desktop)).concat(rect(workspace.clientArea(KWin.MaximizeArea, o, desktop))));
        }
    } else {
        for (var n = 0; n < workspace.numScreens; n++)
            out.push(rect(workspace.clientArea(KWin.ScreenArea, n, desktop)).concat(rect(workspace.clientArea(KWin.MaximizeArea, n, desktop))));
    }
    return out;
}

// A hidden window is shown again with the flags it had: true when it was hidden.
function unhide(w, memo) {
    if (!memo || memo.length !== 3) return false;
    w.skipTaskbar = !!memo[0];
    w.skipSwitcher = !!memo[1];
    w.skipPager = !!memo[2];
    w.minimized = false;
    return true;
}

function act(req, out) {
    var w = find(req.id);
    if (!w) { out.ok = false; return; }
    switch (req.op) {
    case "close": w.closeWindow(); break;
    case "minimize": unhide(w, req.unhide); w.minimized = true; break;
    case "maximize":
        if (!unhide(w, req.unhide)) w.minimized = false;
        setMaximized(w, true);
        setActive(w);
        break;
    case "restore":
        if (unhide(w, req.unhide)) { /* shown as it was */ }
        else if (w.minimized) w.minimized = false;
        else if (isMaximized(w)) setMaximized(w, false);
        setActive(w);
        break;
    case "normal":
        if (!unhide(w, req.unhide)) w.minimized = false;
        if (isMaximized(w)) setMaximized(w, false);
        setActive(w);
        break;
    case "activate":
        if (!unhide(w, req.unhide)) w.minimized = false;
        setActive(w);
        break;
    case "hide":
        // Out of sight, the task bar, the switcher and the pager, whatever its title.
        out.memo = [!!w.skipTaskbar, !!w.skipSwitcher, !!w.skipPager];
        w.skipTaskbar = true;
        w.skipSwitcher = true;
        w.skipPager = true;
        w.minimized = true;
        break;
    case "place":
        if (isMaximized(w)) setMaximized(w, false);
        w.frameGeometry = { x: req.x, y: req.y, width: req.w, height: req.h };
        break;
    default: out.ok = false; break;
    }
}

function handle(text) {
    var req;
    try { req = JSON.parse(text); } catch (e) { return ""; }
    if (!req || req.op === "none") return "";
    if (req.op === "stop") return null;
    var out = { n: req.n, ok: true };
    try {
        switch (req.op) {
        case "list": {
            var entries = topmostFirst();
            var active = activeWindow(), activeId = active ? idOf(active) : "", dialogs = {};
            entries.forEach(function (e) { if (e.modalOf) dialogs[e.modalOf] = true; });
            out.windows = entries.map(function (e) {
                var r = e.record.slice();
                if (e.id === activeId) r[12] |= 4;
                if (dialogs[e.id]) r[12] |= 64;
                return r;
            });
            break;
        }
        case "info": {
            var entries = topmostFirst(), e = null;
            for (var i = 0; i < entries.length; i++) if (entries[i].id === req.id) e = entries[i];
            if (e) out.window = withOthers(entries, e);
            else out.ok = false;
            break;
        }
        case "stacking": {
            var a = activeWindow();
            out.ids = topmostFirst().map(function (e) { return e.id; });
            out.active = a && find(idOf(a)) ? idOf(a) : "";
            break;
        }
        case "active": {
            var a = activeWindow();
            out.id = a && find(idOf(a)) ? idOf(a) : "";
            break;
        }
        case "outputs": out.outputs = outputs(); break;
        default: act(req, out); break;
        }
    } catch (e) {
        out.ok = false;
        out.error = String(e);
    }
    return JSON.stringify(out);
}

function poll(answer) {
    callDBus(SERVICE, PATH, IFACE, "Poll", answer, function (request) {
        notified = {};
        var next = handle(String(request));
        if (next !== null) poll(next);
    });
}

function changed(kind) {
    kind = kind === "stacking" ? "stacking" : "windows";
    if (notified[kind]) return;
    notified[kind] = true;
    callDBus(SERVICE, PATH, IFACE, "Changed", kind);
}
function restacked() { changed("stacking"); }

// What the program keeps of the windows holds until it is told of a change of any of it; the
// script's own record of a window until anything of that window changes.
function watch(w, order) {
    var id = idOf(w);
    var e = { w: w, id: id, listed: isListed(w), order: order, record: null, modalOf: "" };
    known[id] = e;
    function stale() {
        e.record = null;
        changed("windows");
    }
    ["captionChanged", "minimizedChanged", "frameGeometryChanged", "transientChanged", "windowClassChanged",
     "fullScreenChanged", "modalChanged", "minSizeChanged", "maxSizeChanged"].forEach(function (name) {
        if (w[name]) w[name].connect(stale);
    });
    if (w.stackingOrderChanged) w.stackingOrderChanged.connect(restacked);
    // KWin 5.27 tells the new state after the change, KWin 6 the coming one before it.
    if (w.clientMaximizedStateChanged)
        w.clientMaximizedStateChanged.connect(function (c, h, v) { maximizedSeen[id] = !!(h && v); stale(); });
    if (w.maximizedAboutToChange)
        w.maximizedAboutToChange.connect(function (mode) { maximizedSeen[id] = (mode & 3) === 3; });
    if (w.maximizedChanged) w.maximizedChanged.connect(stale);
}

// The program hears from the script first; what it asks is handled once all below is set up.
poll(JSON.stringify({ n: 0, ok: true, hello: 1 }));

var added = workspace.windowAdded || workspace.clientAdded;
var removed = workspace.windowRemoved || workspace.clientRemoved;
var activated = workspace.windowActivated || workspace.clientActivated;
added.connect(function (w) { watch(w, nextOrder++); changed("windows"); });
removed.connect(function (w) {
    var id = idOf(w);
    delete known[id];
    delete maximizedSeen[id];
    changed("windows");
});
activated.connect(restacked);
["screensChanged", "numberScreensChanged", "screenResized", "virtualScreenGeometryChanged", "currentDesktopChanged"]
    .forEach(function (name) { if (workspace[name]) workspace[name].connect(function () { changed("windows"); }); });
windowList().forEach(function (w) { watch(w, nextOrder++); });
