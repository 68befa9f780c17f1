#pragma once

namespace vesk {

// What the status menu asks of the running app beyond the windows: the app carries it out.
class StatusMenuActions {
  public:
    virtual ~StatusMenuActions() = default;

    // Writes the last transcript again at the caret of the focused window.
    virtual void pasteLastTranscript() = 0;
    // Ends Vesk; the app stops the hotkeys on the way out.
    virtual void quit() = 0;
};

} // namespace vesk
