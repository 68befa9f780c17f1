// The mouse wheel over the Settings pane on the test desktop's X server (scripts/test-session;
// fails without it): real wheel clicks, as a mouse sends them, over every picker of every
// section scroll the page and change no setting, so Vesk.conf stays as it was; a picker the
// user gave the keyboard focus still takes the wheel.
#include "state/AppState.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"
#include "stt/LocalTranslator.h"
#include "stt/WhisperTranscriber.h"
#include "ui/settings/MicrophoneSettings.h"
#include "ui/settings/OutputSettings.h"
#include "ui/settings/SettingsPane.h"
#include "ui/style/WheelGuard.h"
#include "ui/whisper/WhisperCard.h"

#include "fakes/FakeAudioInput.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/FakeTranslationBackend.h"
#include "fakes/FakeUpdateStatus.h"
#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vesk {
namespace {

// X's buttons for one click of the wheel.
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;

class SettingsWheelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::hasDisplay()) << "run inside scripts/test-session";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);

        store = std::make_unique<QSettingsStore>(folder.filePath("Vesk/Vesk.conf"));
        prefs = std::make_unique<Prefs>(*store, QStringLiteral("ggml-base"));
        prefs->setPairA("en");
        prefs->setPairB("es");
        prefs->setLocaleID("mixed");
        prefs->setMixedA("es-CO");
        prefs->setMixedB("en-US");
        languages.installed = prefs->resolvedLanguageIDs();
        state = std::make_unique<AppState>(*prefs, probe, languages, clock);
        languages.finishScan();
        whisper = std::make_unique<WhisperTranscriber>(std::make_shared<FakeWhisperEngine>(), clock,
                                                       folder.path(),
                                                       [this] { return prefs->whisperModel(); });
        for (const char* target : {"es", "pt", "fr", "it"})
            backend.pairs << TranslationDirection{"en", QString::fromLatin1(target)};
        input.devices = {{{"builtin", "Built-in Audio Analog Stereo", true}, {48000, 2}},
                         {{"usb", "USB PnP Sound Device Mono", false}, {48000, 1}}};

        pane = std::make_unique<SettingsPane>(SettingsPane::Collaborators{
            .prefs = *prefs,
            .state = *state,
            .languages = languages,
            .whisper = *whisper,
            .updates = updates,
            .wordsFolder = folder.filePath("words"),
            .speechModelsFolder = folder.filePath("speech-models"),
            .openFolder = {},
            .showWalkthrough = {},
            .systemLocale = "en_US",
            .translateSection =
                [this](QWidget* parent) {
                    return new OutputSettings(*prefs, translator, jobs.executor(), parent);
                },
            .whisperCard =
                [this](QWidget* parent) {
                    return new WhisperCard(*prefs, *whisper, false, parent);
                },
            .microphone =
                [this](QWidget* parent) {
                    return new MicrophoneSettings(
                        MicrophoneSettings::Collaborators{*prefs, *state, input, clock}, parent);
                },
        });
        // A window shorter than the pane, at a known place: the page has to scroll.
        pane->setGeometry(40, 40, 640, 520);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        // The translation targets, asked for when the section showed, fill the pair's pickers.
        while (jobs.runNext())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QTest::qWait(100);
        ASSERT_GT(scrollBar()->maximum(), 0);
        written = contents();
        ASSERT_FALSE(written.isEmpty());
    }
    void TearDown() override {
        if (display)
            XCloseDisplay(display);
    }

    QScrollBar* scrollBar() const { return pane->verticalScrollBar(); }
    QByteArray contents() const {
        QFile file(store->fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every control of the pane a wheel could change a value of, top to bottom.
    QList<QWidget*> wheelControls() const {
        QList<QWidget*> found;
        for (QWidget* widget : pane->widget()->findChildren<QWidget*>())
            if (WheelGuard::changesAValue(widget) && widget->isVisibleTo(pane.get()))
                found << widget;
        std::sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(pane->widget(), QPoint()).y() < b->mapTo(pane->widget(), QPoint()).y();
        });
        return found;
    }
    QStringList shownValues() const {
        QStringList values;
        for (QWidget* control : wheelControls())
            if (auto* combo = qobject_cast<QComboBox*>(control))
                values << combo->accessibleName() + ": " + combo->currentText();
        return values;
    }
    // One click of the wheel with the pointer at `global`; true once the page scrolled for it.
    bool wheel(QPoint global, unsigned button) {
        const int before = scrollBar()->value();
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
        // A click that cannot scroll any further is waited out in full.
        return QTest::qWaitFor([&] { return scrollBar()->value() != before; }, 400);
    }
    static QPoint centre(const QWidget* widget) {
        return widget->mapToGlobal(widget->rect().center());
    }

    Display* display = nullptr;
    QTemporaryDir folder;
    std::unique_ptr<QSettingsStore> store;
    std::unique_ptr<Prefs> prefs;
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    ManualClock clock;
    std::unique_ptr<AppState> state;
    std::unique_ptr<WhisperTranscriber> whisper;
    FakeUpdateStatus updates;
    FakeTranslationBackend backend;
    LocalTranslator translator{backend, "en"};
    ManualExecutor jobs;
    FakeAudioInput input;
    std::unique_ptr<SettingsPane> pane;
    QByteArray written;
};

TEST_F(SettingsWheelTest, ScrollingOverEveryPickerScrollsThePageAndLeavesTheSettingsAlone) {
    const QList<QWidget*> controls = wheelControls();
    // Hotkey (2), Translate (2), Engine (2 with the model), Language (3), Microphone (1).
    ASSERT_GE(controls.size(), 9) << shownValues().join('\n').toStdString();
    const QStringList values = shownValues();

    // The pointer over each control in turn, the wheel down and up again over it.
    int scrolled = 0;
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->accessibleName().toStdString());
        pane->ensureWidgetVisible(control, 0, 80);
        QTest::qWait(20);
        const QPoint over = centre(control);
        scrolled +=
            wheel(over, scrollBar()->value() < scrollBar()->maximum() ? kWheelDown : kWheelUp);
        scrolled += wheel(over, kWheelUp);
        EXPECT_FALSE(control->hasFocus());
    }
    // Every turn of the wheel moved the page, except where it was already at its end.
    EXPECT_GE(scrolled, controls.size());

    // The whole pane passing under a pointer held over the pickers' column, down and up.
    pane->ensureWidgetVisible(controls.first());
    const QPoint column(centre(controls.first()).x(), pane->mapToGlobal(QPoint(0, 260)).y());
    int turns = 0;
    while (scrollBar()->value() < scrollBar()->maximum() && turns++ < 60)
        wheel(column, kWheelDown);
    EXPECT_EQ(scrollBar()->value(), scrollBar()->maximum());
    while (scrollBar()->value() > 0 && turns++ < 120)
        wheel(column, kWheelUp);
    EXPECT_EQ(scrollBar()->value(), 0);

    EXPECT_EQ(shownValues().join('\n').toStdString(), values.join('\n').toStdString());
    EXPECT_EQ(contents().toStdString(), written.toStdString()) << "Vesk.conf changed";
}

TEST_F(SettingsWheelTest, APickerWithTheKeyboardFocusTakesTheWheel) {
    QComboBox* handsFree = nullptr;
    for (QWidget* control : wheelControls())
        if (control->accessibleName() == "Hands-free toggle")
            handsFree = qobject_cast<QComboBox*>(control);
    ASSERT_NE(handsFree, nullptr);
    pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    pane->ensureWidgetVisible(handsFree, 0, 120);
    handsFree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handsFree->hasFocus(); }, 2000));
    const int before = handsFree->currentIndex();
    const int page = scrollBar()->value();

    wheel(centre(handsFree), kWheelDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handsFree->currentIndex() != before; }, 2000));
    EXPECT_EQ(scrollBar()->value(), page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return contents() != written; }, 2000))
        << "the choice was not saved";
}

} // namespace
} // namespace vesk
