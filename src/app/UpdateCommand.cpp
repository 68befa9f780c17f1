/*
 * Provides the two update modes. Both go through check(), which asks the feed for a newer release
 * and records the check. The update mode then downloads the offered release and, unless told to
 * stop there, waits in a local event loop for the installer's answer. Results go to standard
 * output with exit code 0, failures to standard error with 1.
 */
#include "app/UpdateCommand.h"

#include "app/AppContext.h"
#include "app/ProgressPrinter.h"
#include "app/UpdateSetup.h"
#include "platform/PackageInstaller.h"
#include "update/UpdateRecord.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTextStream>

namespace vesk::UpdateCommand {

namespace {

int failure(const QString& option, const std::string& why) {
    QTextStream(stderr) << "vesk " << option << ": " << QString::fromStdString(why) << "\n";
    return 1;
}

// Checks the feed as the app does, remembering the check and the feed's date.
download::Result<update::CheckResult> check(AppContext& context) {
    auto source = UpdateSetup::source();
    if (!source)
        return source.error();
    update::UpdateRecord record(context.settingsStore());
    auto result = update::checkForUpdate(source.value(),
                                         QVersionNumber::fromString(QStringLiteral(VESK_VERSION)),
                                         record.newestFeed());
    // Only a successful check is recorded: after a failure the remembered feed date and the time
    // of the last check stay as they were. The feed's date is noted even when it offers nothing
    // newer.
    if (result) {
        record.noteFeed(result->feed.date());
        record.setLastCheck(QDateTime::currentDateTimeUtc());
    }
    return result;
}

int runCheck(AppContext& context, const QStringList& arguments) {
    // The list includes the mode's own option, so a size of 1 means that nothing was added.
    if (arguments.size() != 1)
        return failure(arguments[0], "takes no arguments");
    const auto result = check(context);
    if (!result)
        return failure(arguments[0], result.error().message);
    QTextStream out(stdout);
    if (result->offer)
        out << "Vesk " << result->offer->versionText() << " is ready to install.\n";
    else
        out << "Vesk is up to date.\n";
    return 0;
}

int runUpdate(AppContext& context, const QStringList& arguments) {
    // With "--update --download-only" the size is 2 and the flag is set; "--update x" also has
    // size 2 but leaves it unset and gets the usage message.
    const bool downloadOnly = arguments.size() == 2 && arguments[1] == "--download-only";
    if (arguments.size() > 2 || (arguments.size() == 2 && !downloadOnly))
        return failure(arguments[0], "usage: vesk --update [--download-only]");
    const auto result = check(context);
    if (!result)
        return failure(arguments[0], result.error().message);
    QTextStream out(stdout);
    if (!result->offer) {
        out << "Vesk is up to date.\n";
        return 0;
    }
    const update::Release& release = *result->offer;
    out << "Vesk " << release.versionText() << " from " << release.deb.url << "\n";
    // `out` is buffered; the flush shows the line before the download begins.
    out.flush();
    ProgressPrinter progress(out);
    download::TransferOptions options;
    // std::ref makes the transfer report to this very printer; a copy would leave finish() below
    // working on one that had seen none of the progress.
    options.progress = std::ref(progress);
    const auto package = update::downloadRelease(release, UpdateSetup::packageFolder(), options);
    progress.finish();
    if (!package)
        return failure(arguments[0], package.error().message);
    const QString path = QString::fromStdString(package->string());
    if (downloadOnly) {
        out << path << "\n";
        return 0;
    }
    // Installing asks the administrator, through the desktop's installer.
    QEventLoop loop;
    // Stays empty unless the installer's callback gives a reason, so an empty value after the loop
    // means that the package was handed over.
    std::optional<QString> refused;
    context.packageInstaller().install(path, [&](std::optional<QString> why) {
        refused = std::move(why);
        loop.quit();
    });
    loop.exec();
    if (refused)
        return failure(arguments[0], refused->toStdString());
    out << "Vesk " << release.versionText() << " was handed to the installer: " << path << "\n";
    return 0;
}

} // namespace

CommandLine::Mode checkMode() {
    return {"--check-update", "",
            "look for a newer Vesk in the signed release feed (VESK_UPDATE_FEED: another feed)",
            runCheck};
}

CommandLine::Mode updateMode() {
    return {"--update", "[--download-only]",
            "download and verify the newest release, then install it (--download-only: print "
            "the verified package's path)",
            runUpdate};
}

} // namespace vesk::UpdateCommand
