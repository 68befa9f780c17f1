#pragma once

#include <QObject>
#include <QString>

namespace vesk {

class DictationController;
class HubOpener;

// Vesk's control interface on the session bus, for desktops where an ordinary application
// cannot watch a key (Wayland) and for scripts: the compositor binds the key's press to
// `vesk --begin` and its release to `vesk --end`. The well-known name also makes Vesk single
// instance: a second Vesk finds it taken.
//
//   service org.vesk.Vesk, object /org/vesk/Vesk, interface org.vesk.Vesk
//   BeginDictation(b write)  the hold key went down: a hold after 0.22 s, a double-hold at once
//                            after a tap (write: a double-hold at once, whatever came before)
//   EndDictation()           the hold key went up: the hold ends, or it was a tap
//   ToggleHandsFree()        starts a hands-free dictation, or finishes the one recording
//   Cancel()                 throws the recording away, as Esc does
//   InsertLastTranscript()   writes the newest history entry again
//   ShowHub()                brings the Hub window forward on the section it showed last (a
//                            second `vesk` started while one runs calls it)
class DictationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vesk.Vesk")
  public:
    static inline const QString kServiceName = QStringLiteral("org.vesk.Vesk");
    static inline const QString kObjectPath = QStringLiteral("/org/vesk/Vesk");
    static inline const QString kInterface = QStringLiteral("org.vesk.Vesk");

    enum class Claim { claimed, taken, noBus };
    // Asks the session bus for the service name; `taken` when another Vesk holds it.
    static Claim claimName(QString* problem);

    DictationService(DictationController& controller, HubOpener& hub, QObject* parent = nullptr);
    // Asks the Vesk that holds the name to show its Hub; false (with the reason) when it could
    // not be reached.
    static bool showRunningHub(QString* problem);
    // Puts the object on the session bus; false (with the reason) when it cannot.
    bool publish(QString* problem);

  public slots:
    Q_SCRIPTABLE void BeginDictation(bool write);
    Q_SCRIPTABLE void EndDictation();
    Q_SCRIPTABLE void ToggleHandsFree();
    Q_SCRIPTABLE void Cancel();
    Q_SCRIPTABLE void InsertLastTranscript();
    Q_SCRIPTABLE void ShowHub();

  private:
    DictationController& controller_;
    HubOpener& hub_;
};

} // namespace vesk
