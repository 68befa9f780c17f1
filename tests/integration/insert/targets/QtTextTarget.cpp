// A Qt window with the kinds of text fields Vesk writes into, driven line by line on standard
// input like the GTK target (same commands and replies; positions count code points), plus the
// clipboard as another application sees it:
//
//   clip-set-multi       copies a text with HTML and a private binary format
//   clip-set HEX         copies a plain text
//
// With --print-clipboard it prints "clip FORMAT=HEX ..." (MIME formats sorted; "clip" when the
// clipboard is empty) and exits: a fresh process, so no cache of an earlier owner's formats.
//
// Fields: line, search (with a placeholder), secret (password), view (plain text editor).
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void reply(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString fromHex(const QString& hex) {
    return QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
}

QString hex(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toHex());
}

// UTF-16 positions to code points.
int codePoints(const QString& text, int utf16) {
    return int(QStringView(text).left(utf16).toUcs4().size());
}

// Code points to UTF-16 positions.
int utf16Position(const QString& text, int codePoints) {
    int i = 0;
    for (int n = 0; n < codePoints && i < text.size(); ++n)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    return i;
}

class Target : public QWidget {
  public:
    Target() {
        setWindowTitle("Qt text target");
        auto* layout = new QVBoxLayout(this);
        line_ = new QLineEdit;
        search_ = new QLineEdit;
        search_->setPlaceholderText(QStringLiteral("Search…"));
        secret_ = new QLineEdit;
        secret_->setEchoMode(QLineEdit::Password);
        view_ = new QPlainTextEdit;
        for (QWidget* w : {static_cast<QWidget*>(line_), static_cast<QWidget*>(search_),
                           static_cast<QWidget*>(secret_), static_cast<QWidget*>(view_)})
            layout->addWidget(w);
        line_->setObjectName("line");
        search_->setObjectName("search");
        secret_->setObjectName("secret");
        view_->setObjectName("view");
        resize(400, 300);
    }

    void run(const QStringList& words) {
        const QString command = words.value(0);
        if (command == "quit") {
            reply("ok");
            qApp->quit();
            return;
        }
        if (command == "focused") {
            QWidget* focus = QApplication::focusWidget();
            reply("focused " + (focus && isActiveWindow() ? focus->objectName() : "-"));
            return;
        }
        if (command.startsWith("clip-")) {
            clipboard(command, words);
            return;
        }
        QWidget* target = findChild<QWidget*>(words.value(1));
        auto* line = qobject_cast<QLineEdit*>(target);
        auto* view = qobject_cast<QPlainTextEdit*>(target);
        if (!line && !view) {
            reply("error unknown field");
            return;
        }
        const QString value = line ? line->text() : view->toPlainText();
        if (command == "set" && words.size() <= 3) {
            const QString text = fromHex(words.value(2));
            line ? line->setText(text) : view->setPlainText(text);
        } else if ((command == "select" && words.size() == 4) ||
                   (command == "caret" && words.size() == 3)) {
            const int start = utf16Position(value, words[2].toInt());
            const int end = utf16Position(value, words.value(3, words[2]).toInt());
            if (line) {
                line->setCursorPosition(start);
                line->setSelection(start, end - start);
            } else {
                QTextCursor cursor = view->textCursor();
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                view->setTextCursor(cursor);
            }
        } else if (command == "get") {
            reply("value " + hex(value));
            return;
        } else if (command == "position") {
            const int caret = line ? line->cursorPosition() : view->textCursor().position();
            reply("position " + QString::number(codePoints(value, caret)));
            return;
        } else if (command == "focus") {
            target->setFocus(Qt::OtherFocusReason);
        } else {
            reply("error bad command");
            return;
        }
        reply("ok");
    }

  private:
    void clipboard(const QString& command, const QStringList& words) {
        QClipboard* clipboard = QApplication::clipboard();
        if (command == "clip-set-multi") {
            auto* data = new QMimeData;
            data->setText(QStringLiteral("copied by the user: ¿señor? 😀"));
            data->setHtml(QStringLiteral("<b>copied</b> by the user"));
            data->setData("application/x-vesk-test", QByteArray("\x00\x01\x02\xff", 4));
            clipboard->setMimeData(data);
        } else if (command == "clip-set" && words.size() == 2) {
            clipboard->setText(fromHex(words[1]));
        } else {
            reply("error bad command");
            return;
        }
        reply("ok");
    }

    QLineEdit* line_;
    QLineEdit* search_;
    QLineEdit* secret_;
    QPlainTextEdit* view_;
};

QString clipboardContents() {
    QStringList parts{QStringLiteral("clip")};
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) {
        QStringList formats = data->formats();
        formats.sort();
        for (const QString& format : formats) {
            // Leaves out what the X selection protocol itself offers (TARGETS, ...).
            if (format.contains(QLatin1Char('/')))
                parts << format + "=" + QString::fromLatin1(data->data(format).toHex());
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv) {
    // X11 wherever there is a display; on the Wayland test desktop, Wayland.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains("--print-clipboard")) {
        reply(clipboardContents());
        return 0;
    }
    Target target;
    target.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                target.run(line.split(' '));
        }
    });
    // On Wayland the window has no id another program could use: any non-zero number will do.
    reply("ready " + QString::number(qMax<WId>(target.winId(), 1)));
    return app.exec();
}
