/*
 * Hands a package to the desktop's default handler if that handler is a package manager, and
 * otherwise runs apt-get under pkexec as a child process. The first path answers `done` before
 * `install` returns; the second answers later, from the process's signals, so `done` and the path
 * are copied into the handlers. The GIO header stands before the Qt ones because Qt's `signals`
 * macro would break GIO's declarations.
 */
#include <gio/gdesktopappinfo.h>

#include "linux/DebPackageInstaller.h"

#include <QFileInfo>
#include <QProcess>

namespace vesk {

namespace {

constexpr char kDebType[] = "application/vnd.debian.binary-package";

// pkexec's answers when the password dialog was dismissed or the user may not administer.
constexpr int kNotAuthorized = 126;
constexpr int kDismissed = 127;

bool isPackageManager(GAppInfo* info) {
    if (!G_IS_DESKTOP_APP_INFO(info))
        return false;
    const char* categories = g_desktop_app_info_get_categories(G_DESKTOP_APP_INFO(info));
    if (!categories)
        return false;
    // Whole entries are compared: "System;PackageManager;" splits into two, the empty piece after
    // the last semicolon being dropped.
    const QStringList list = QString::fromUtf8(categories).split(';', Qt::SkipEmptyParts);
    return list.contains(QStringLiteral("PackageManager"));
}

} // namespace

bool DebPackageInstaller::openInSoftwareCentre(const QString& packagePath) {
    GAppInfo* handler = g_app_info_get_default_for_type(kDebType, FALSE);
    if (!handler)
        return false;
    bool opened = false;
    // An archive viewer may claim .deb files too: only a package manager installs them.
    if (isPackageManager(handler)) {
        GFile* file = g_file_new_for_path(packagePath.toUtf8().constData());
        // A one-element list on the stack. The launch only borrows it, so the file reference is
        // still ours to release.
        GList files{file, nullptr, nullptr};
        GError* error = nullptr;
        opened = g_app_info_launch(handler, &files, nullptr, &error);
        g_clear_error(&error);
        g_object_unref(file);
    }
    g_object_unref(handler);
    return opened;
}

void DebPackageInstaller::install(const QString& packagePath,
                                  std::function<void(std::optional<QString> failure)> done) {
    const QString path = QFileInfo(packagePath).absoluteFilePath();
    if (openInSoftwareCentre(path)) {
        // Success here means the software centre was started with the package, not that the
        // package is installed.
        done(std::nullopt);
        return;
    }
    auto* apt = new QProcess;
    apt->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(
        apt, &QProcess::errorOccurred, apt, [apt, done, path](QProcess::ProcessError error) {
            // Other errors, such as a crash, are followed by `finished`, which reports them;
            // answering here too would call `done` twice.
            if (error != QProcess::FailedToStart)
                return;
            done(QStringLiteral("no package installer was found (no software centre, no pkexec); "
                                "install %1 with: sudo apt install %1")
                     .arg(path));
            // `finished` never comes after a failed start, so the process object is released here,
            // deferred because its own signal is still running.
            apt->deleteLater();
        });
    QObject::connect(apt, &QProcess::finished, apt,
                     [apt, done, path](int status, QProcess::ExitStatus exit) {
                         apt->deleteLater();
                         if (exit == QProcess::NormalExit && status == 0)
                             done(std::nullopt);
                         else if (status == kNotAuthorized || status == kDismissed)
                             done(QStringLiteral("the administrator's consent was not given"));
                         else
                             done(QStringLiteral("apt-get could not install %1 (exit status %2)")
                                      .arg(path)
                                      .arg(status));
                     });
    // A path that starts with "/" is a file to apt-get, never a package name.
    apt->start(QStringLiteral("pkexec"),
               {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"), path});
}

} // namespace vesk
