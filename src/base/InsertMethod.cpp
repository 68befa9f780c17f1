/*
 * Turns an insertion method into text: fixed identifiers that are never translated, and whole
 * sentences for the user that go through Qt's translation. There are two sets of identifiers,
 * which differ for two methods: rawValue() says "typed" and "clipboard" where wayName() says
 * "typing" and "paste". Each switch lists the methods without a default, so a compiler can warn
 * about a missing one; a value outside the enum gives an empty string.
 */
#include "base/InsertMethod.h"

#include <QCoreApplication>

namespace vesk::InsertMethods {

namespace {

// This file's texts, under the context the catalogue knows them by.
struct Texts {
    // Gives Texts a static tr() with the context "InsertMethod". Translations are looked up by
    // this context and the English sentence, so changing either one loses the existing
    // translation.
    Q_DECLARE_TR_FUNCTIONS(InsertMethod)
};

} // namespace

QString rawValue(InsertMethod method) {
    switch (method) {
    case InsertMethod::accessibility:
        return QStringLiteral("accessibility");
    case InsertMethod::typed:
        return QStringLiteral("typed");
    case InsertMethod::clipboard:
        return QStringLiteral("clipboard");
    }
    return QString();
}

QString status(InsertMethod method, qsizetype count, const std::optional<QString>& target) {
    const QString n = QString::number(count);
    if (target) {
        switch (method) {
        case InsertMethod::accessibility:
            // Both values go into one arg() call, which substitutes them in a single pass: a "%1"
            // inside the target stays as it is.
            return Texts::tr("%1 characters inserted in %2.").arg(n, *target);
        case InsertMethod::typed:
            return Texts::tr("%1 characters typed in %2.").arg(n, *target);
        case InsertMethod::clipboard:
            return Texts::tr("%1 characters pasted in %2.").arg(n, *target);
        }
    }
    switch (method) {
    case InsertMethod::accessibility:
        return Texts::tr("%1 characters inserted.").arg(n);
    case InsertMethod::typed:
        return Texts::tr("%1 characters typed.").arg(n);
    case InsertMethod::clipboard:
        return Texts::tr("%1 characters pasted.").arg(n);
    }
    return QString();
}

QString lastTranscriptStatus(InsertMethod method) {
    switch (method) {
    case InsertMethod::accessibility:
        return Texts::tr("Last transcript inserted.");
    case InsertMethod::typed:
        return Texts::tr("Last transcript typed.");
    case InsertMethod::clipboard:
        return Texts::tr("Last transcript pasted.");
    }
    return QString();
}

} // namespace vesk::InsertMethods

namespace vesk::InsertMethods {

QString wayName(InsertMethod method) {
    switch (method) {
    case InsertMethod::accessibility:
        return QStringLiteral("accessibility");
    case InsertMethod::typed:
        return QStringLiteral("typing");
    case InsertMethod::clipboard:
        return QStringLiteral("paste");
    }
    return QString();
}

std::optional<InsertMethod> fromWayName(const QString& name) {
    // Compares against wayName() itself, so both directions share one spelling. A new method must
    // be added to this list too. The match is exact: "paste" gives clipboard, while "Paste" and
    // "clipboard" give nothing.
    for (const InsertMethod method :
         {InsertMethod::accessibility, InsertMethod::typed, InsertMethod::clipboard}) {
        if (name == wayName(method))
            return method;
    }
    return std::nullopt;
}

} // namespace vesk::InsertMethods
