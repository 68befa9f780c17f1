/*
 * Connects Vesk to the session bus: it claims the service name, exports the control object, and
 * forwards each D-Bus call to the dictation controller or the Hub. A process whose claim comes
 * back `taken` can use showRunningHub to send ShowHub to the name's holder, where it arrives at
 * the ShowHub slot below.
 */
#include "app/DictationService.h"

#include "app/DictationController.h"
#include "ui/hub/HubSection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

namespace vesk {

DictationService::Claim DictationService::claimName(QString* problem) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked before the name is requested: registerService also fails without a bus, and the
    // caller would then read that as `taken`.
    if (!bus.isConnected()) {
        *problem = bus.lastError().message();
        return Claim::noBus;
    }
    // Never queued and never replacing: the first Vesk keeps the name.
    if (bus.registerService(kServiceName))
        return Claim::claimed;
    *problem = bus.lastError().message();
    return Claim::taken;
}

DictationService::DictationService(DictationController& controller, HubOpener& hub, QObject* parent)
    : QObject(parent), controller_(controller), hub_(hub) {
}

bool DictationService::showRunningHub(QString* problem) {
    // A blocking call: it returns with the reply, or with an error message, for example on a
    // timeout.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        kServiceName, kObjectPath, kInterface, QStringLiteral("ShowHub")));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *problem = reply.errorMessage();
        return false;
    }
    return true;
}

bool DictationService::publish(QString* problem) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Exports just the slots marked Q_SCRIPTABLE, so inherited QObject slots such as deleteLater
    // stay off the bus.
    if (bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots))
        return true;
    *problem = bus.lastError().isValid() ? bus.lastError().message()
                                         : QStringLiteral("the object path is taken");
    return false;
}

void DictationService::BeginDictation(bool write) {
    controller_.controlKeyDown(write);
}

void DictationService::EndDictation() {
    controller_.controlKeyUp();
}

void DictationService::ToggleHandsFree() {
    controller_.toggleHandsFree();
}

void DictationService::Cancel() {
    controller_.cancel();
}

void DictationService::InsertLastTranscript() {
    controller_.insertLastTranscript(DictationController::Trigger::control);
}

void DictationService::ShowHub() {
    hub_.show();
}

} // namespace vesk
