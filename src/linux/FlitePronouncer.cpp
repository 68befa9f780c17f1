/*
 * Turns a word into a string of phones by walking the list flite returns and renaming each phone
 * for the speech model. The word is checked before flite sees it, and the look-up, the walk and
 * the freeing of the list happen under one lock.
 */
#include "linux/FlitePronouncer.h"

#include <QRegularExpression>
#include <QStringList>

extern "C" {
#include <flite/cst_lexicon.h>
#include <flite/cst_val.h>
// The CMU lexicon's constructor, which flite's headers do not declare.
cst_lexicon* cmu_lex_init(void);
}

namespace vesk {

namespace {

// flite's phone → the model's: stress digits dropped, its reduced vowels as the model's.
QString modelPhone(QString phone) {
    phone.remove(QRegularExpression(QStringLiteral("[0-9]")));
    // Upper-casing comes before the comparisons, which are case-sensitive: "ax" becomes "AX" and
    // only then "AH".
    phone = phone.toUpper();
    if (phone == QLatin1String("AX"))
        return QStringLiteral("AH");
    if (phone == QLatin1String("AXR"))
        return QStringLiteral("ER");
    // An empty result makes pronounce() leave the phone out of the joined string.
    if (phone == QLatin1String("PAU"))
        return {};
    return phone;
}

} // namespace

FlitePronouncer::FlitePronouncer() : lexicon_(cmu_lex_init()) {
}

QString FlitePronouncer::pronounce(const QString& word) const {
    // Lower case only, with at most one apostrophe between letters: "don't" passes, while "Don't"
    // and "dogs'" give an empty result.
    static const QRegularExpression letters(QStringLiteral("^[a-z]+('[a-z]+)?$"));
    if (!lexicon_ || !letters.match(word).hasMatch())
        return {};
    QStringList phones;
    {
        std::lock_guard lock(mutex_);
        cst_val* list = lex_lookup(lexicon_, word.toLatin1().constData(), nullptr, nullptr);
        for (const cst_val* item = list; item; item = val_cdr(item)) {
            const QString phone = modelPhone(QString::fromLatin1(val_string(val_car(item))));
            if (!phone.isEmpty())
                phones << phone;
        }
        delete_val(list);
    }
    return phones.join(' ');
}

} // namespace vesk
