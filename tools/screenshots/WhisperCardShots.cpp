#include "HubWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "stt/LocalTranslator.h"
#include "stt/WhisperModelFolder.h"
#include "stt/WhisperTranscriber.h"
#include "ui/brand/Brand.h"
#include "ui/hub/HubView.h"
#include "ui/hub/HubWindow.h"
#include "ui/settings/OutputSettings.h"
#include "ui/style/Card.h"
#include "ui/style/Style.h"
#include "ui/whisper/WhisperCard.h"

#include "fakes/FakeTranslationBackend.h"
#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualExecutor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The Whisper model's lifecycle over a fake engine whose jobs run when told, in a folder of its
// own; the model installed or not.
struct WhisperWorld {
    explicit WhisperWorld(Prefs& prefs, bool installed) {
        if (installed) {
            const QString model = WhisperModelFolder::path(folder.path(), prefs.whisperModel());
            QDir().mkpath(model);
            QFile(model + QStringLiteral("/model.json")).open(QIODevice::WriteOnly);
        }
        whisper = std::make_unique<WhisperTranscriber>(
            engine, clock, folder.path(), [&prefs] { return prefs.whisperModel(); },
            jobs.executor());
    }
    void settle() {
        do
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        while (jobs.runNext());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    QTemporaryDir folder;
    ManualClock clock;
    ManualExecutor jobs;
    std::shared_ptr<FakeWhisperEngine> engine = std::make_shared<FakeWhisperEngine>();
    std::unique_ptr<WhisperTranscriber> whisper;
};

// `content` on the pane's background, in the card it sits in: a neutral settings section, or
// the accent-tinted language banner for the compact card.
std::unique_ptr<QWidget> framed(QWidget* content, bool banner, const QString& title = {}) {
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Style::paneBackground(palette));
    page->setPalette(palette);
    auto* outer = new QVBoxLayout(page.get());
    outer->setContentsMargins(24, 24, 24, 24);
    auto* card = new Card(banner ? 0 : 0.05, 12, page.get());
    if (banner)
        card->setTint(Brand::accentA());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    if (!title.isEmpty())
        column->addWidget(
            Style::label(title, 15, QFont::DemiBold, Style::Tone::primary, card, false));
    content->setParent(card);
    column->addWidget(content);
    outer->addWidget(card);
    outer->addStretch();
    page->setFixedWidth(600);
    page->show();
    return page;
}

// The page as tall as its wrapped texts need at its width.
void shoot(ShotWriter& writer, const QString& name, QWidget& page) {
    HubWorld::settle();
    const int height = page.layout()->totalHeightForWidth(page.width());
    page.setFixedHeight(height > 0 ? height : page.sizeHint().height());
    HubWorld::settle();
    writer.write(name, page);
}

// Every state of both forms of the card.
void renderCardStates(ShotWriter& writer) {
    struct Shot {
        const char* name;
        bool installed;
        const char* engine;
        std::function<void(WhisperWorld&)> reach;
    };
    const Shot shots[] = {
        {"not-installed", false, "apple", {}},
        {"loading", true, "whisper", [](WhisperWorld& w) { w.whisper->prepare(); }},
        {"ready-switch-on", true, "apple", {}},
        {"ready-running", true, "whisper", {}},
        {"failed", false, "whisper",
         [](WhisperWorld& w) {
             w.engine->downloadError = whisper::Error{
                 whisper::Error::Kind::Other,
                 "Could not reach huggingface.co: the name could not be resolved (no network?)."};
             w.whisper->prepare();
             w.settle();
         }},
    };
    for (const bool compact : {true, false}) {
        const QString form = compact ? QStringLiteral("compact") : QStringLiteral("full");
        for (const Shot& shot : shots) {
            HubWorld base;
            base.prefs->setEngine(QString::fromLatin1(shot.engine));
            WhisperWorld world(*base.prefs, shot.installed);
            auto page = framed(new WhisperCard(*base.prefs, *world.whisper, compact), compact);
            if (shot.reach)
                shot.reach(world);
            shoot(writer, QStringLiteral("whisper-card-%1-%2").arg(form, shot.name), *page);
        }
        // Downloading: the shot is taken while the fake download is 42.7 % through.
        HubWorld base;
        WhisperWorld world(*base.prefs, false);
        auto page = framed(new WhisperCard(*base.prefs, *world.whisper, compact), compact);
        world.engine->progressSteps = {0.427};
        world.engine->afterProgress = [&](double) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            shoot(writer, QStringLiteral("whisper-card-%1-downloading").arg(form), *page);
        };
        world.whisper->prepare();
        world.settle();
    }
}

// The Home pane with a language missing: the banner ends with the compact card.
void renderHomeBanner(ShotWriter& writer) {
    HubWorld world;
    world.prefs->setMixedA(QStringLiteral("en-US"));
    world.prefs->setMixedB(QStringLiteral("de-DE"));
    world.prefs->setLocaleID(QStringLiteral("mixed"));
    world.languages.installed = {QStringLiteral("en-US")};
    WhisperWorld whisper(*world.prefs, false);
    auto hub = world.makeHub();
    hub->show(HubSection::home);
    world.languages.finishScan();
    auto* home = qobject_cast<HomePane*>(hub->view()->currentPane());
    home->setWhisperCard(new WhisperCard(*world.prefs, *whisper.whisper, true));
    hub->window()->resize(920, 900);
    HubWorld::settle();
    writer.write(QStringLiteral("home-banner-whisper"), *hub->window());
}

// The Translate section as the Settings pane holds it: five languages to write, then English
// only (no translator installed).
void renderTranslate(ShotWriter& writer) {
    for (const bool englishOnly : {false, true}) {
        HubWorld world;
        FakeTranslationBackend backend;
        backend.installed = !englishOnly;
        for (const char* target : {"es", "pt", "fr", "it"})
            backend.pairs << TranslationDirection{QStringLiteral("en"),
                                                  QString::fromLatin1(target)};
        LocalTranslator translator(backend, QStringLiteral("en"));
        ManualExecutor jobs;
        auto page = framed(new OutputSettings(*world.prefs, translator, jobs.executor()), false,
                           QStringLiteral("Translate"));
        while (jobs.runNext())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        shoot(writer,
              englishOnly ? QStringLiteral("settings-translate-english-only")
                          : QStringLiteral("settings-translate"),
              *page);
    }
}

} // namespace

// The Whisper card in each state, compact and full; the Home pane's banner holding it; the
// Translate section.
void renderWhisperCardShots(ShotWriter& writer) {
    renderCardStates(writer);
    renderHomeBanner(writer);
    renderTranslate(writer);
}

} // namespace vesk
