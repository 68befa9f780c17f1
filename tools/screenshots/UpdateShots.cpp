/*
 * Takes one update window through its states, from offer to failure, and saves a picture after
 * each change. The window is shared by all the shots, so each must be written before the next call
 * replaces what it shows.
 */
#include "ShotWriter.h"
#include "Shots.h"

#include "ui/update/UpdateWindow.h"

namespace vesk {

void renderUpdateShots(ShotWriter& writer) {
    UpdateWindow window;
    // The callback does nothing, as the shots only need the window's look, not an answer.
    window.offer("1.2.0",
                 "Dictation starts faster after the computer wakes up. The Dictionary pane "
                 "finds entries as you type.",
                 false, [](bool) {});
    writer.write("update-offer", window);
    window.offer("1.2.0", {}, true, [](bool) {});
    writer.write("update-offer-downloaded", window);
    window.showProgress(0.42);
    writer.write("update-downloading", window);
    window.showInstalling("1.2.0");
    writer.write("update-installing", window);
    window.showUpToDate("1.2.0");
    writer.write("update-up-to-date", window);
    window.showFailure("bad signature: the update feed is refused (signature refused: signed "
                       "with another key)");
    writer.write("update-failure", window);
    window.hide();
}

} // namespace vesk
