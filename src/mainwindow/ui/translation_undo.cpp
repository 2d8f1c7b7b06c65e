#include "mainwindow/ui/translation_undo.h"

#include "core/ui/com_translate.h"

#include <QAction>
#include <QVariant>

#include <algorithm>

namespace {

// The tool tip an action shows while none is set: its text without "..." and "&" marks.
QString derivedToolTip(const QAction *AAction)
{
    QString s = AAction->text();
    s.remove(QLatin1StringView("..."));
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s.at(i) == u'&')
            s.remove(i, 1);
    return s.trimmed();
}

bool isDerivedToolTip(const QObject *AObject, const QByteArray &AProp, const QString &AValue)
{
    const auto *action = qobject_cast<const QAction *>(AObject);
    return action && AProp == "toolTip" && AValue == derivedToolTip(action);
}

} // namespace

void TTranslationUndo::Snapshot(const QList<QObject *> &AObjects)
{
    FBefore.clear();
    for (QObject *o : AObjects)
        for (const QString &kind : {QStringLiteral("Caption"), QStringLiteral("Hint")}) {
            const QByteArray prop = orvanta::translatablePropertyName(o, kind);
            if (prop.isEmpty())
                continue;
            const QString value = o->property(prop.constData()).toString();
            // An action's tool tip that follows its text goes back to following it.
            const QString design = isDerivedToolTip(o, prop, value) ? QString() : value;
            FBefore.push_back({o, prop, design, value});
        }
}

void TTranslationUndo::Record()
{
    for (const TText &t : FBefore) {
        if (!t.Object)
            continue;
        const QString now = t.Object->property(t.Prop.constData()).toString();
        if (now == t.Translated || isDerivedToolTip(t.Object, t.Prop, now))
            continue;
        auto known = std::find_if(FChanged.begin(), FChanged.end(),
                                  [&](const TText &C) { return C.Object == t.Object && C.Prop == t.Prop; });
        if (known != FChanged.end())
            known->Translated = now;
        else
            FChanged.push_back({t.Object, t.Prop, t.Design, now});
    }
    FBefore.clear();
}

void TTranslationUndo::Revert()
{
    // A text the program has changed since belongs to the program from now on.
    std::erase_if(FChanged, [](const TText &T) {
        return !T.Object || T.Object->property(T.Prop.constData()).toString() != T.Translated;
    });
    for (const TText &t : FChanged)
        t.Object->setProperty(t.Prop.constData(), t.Design);
}
