// Loaded only by scripts/test-session --gnome: the shell's Eval answers only in unsafe mode, and
// the tests use it to give a window the focus (a new window on a headless GNOME Shell has none).
class Extension {
    enable() {
        global.context.unsafe_mode = true;
    }
    disable() {
        global.context.unsafe_mode = false;
    }
}

function init() {
    return new Extension();
}
