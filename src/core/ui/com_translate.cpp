/*
 * Translates a window's widgets and actions at run time from a language file. TranslateProperty
 * loads the file, sets the text of each component named in a section, then runs TranslateByStrings
 * over the window and, if asked, each frame to replace design texts by lookup.
 * translatablePropertyName maps the file's property names onto a writable QString Qt property.
 * collectOwned stops at frames, so a window and its frames are searched separately. The file also
 * converts settings fonts to QFont and applies the profile's or the standard dialog font.
 */
#include "core/ui/com_translate.h"

#include "core/settings/com_font.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/ini_file.h"
#include "core/ui/mz_forms.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

namespace {

const char *const FrameMarker = "orvantaFrame";

bool isFrame(const QObject *Object)
{
    // Objects that are not widgets never count as frames, whatever their properties.
    return Object->isWidgetType() && Object->property(FrameMarker).toBool();
}

bool hasStringProperty(const QObject *Object, const char *Name)
{
    const QMetaObject *mo = Object->metaObject();
    const int i = mo->indexOfProperty(Name);
    if (i < 0)
        return false;
    const QMetaProperty p = mo->property(i);
    // The property must be writable and of type QString exactly. A read-only property, or one of
    // another type, is treated as absent.
    return p.isWritable() && p.metaType().id() == QMetaType::QString;
}

// Descendants of Container that belong to it: the walk enters child widgets but not frames (a frame is
// itself listed; its insides belong to the frame).
void collectOwned(QObject *Container, QList<QObject *> &Out)
{
    // Depth-first, each parent before its children. A frame is appended, but its children are not.
    for (QObject *child : Container->children()) {
        Out.append(child);
        if (!isFrame(child))
            collectOwned(child, Out);
    }
}

bool setText(QObject *Object, const QString &PropName, const QString &Value)
{
    const QByteArray prop = orvanta::translatablePropertyName(Object, PropName);
    // Returns false without calling setProperty when no mapped property exists.
    return !prop.isEmpty() && Object->setProperty(prop.constData(), Value);
}

} // namespace

namespace orvanta {

QFont toQFont(const TFont &Font)
{
    QFont f(Font.Name);
    // Only the magnitude of Height is used, and it becomes a pixel size of at least 1. For
    // example, -13 and 13 both give 13 px, and 0 gives 1 px.
    f.setPixelSize(std::max(1, std::abs(Font.Height)));
    f.setBold(Font.Style.testFlag(TFont::fsBold));
    f.setItalic(Font.Style.testFlag(TFont::fsItalic));
    f.setUnderline(Font.Style.testFlag(TFont::fsUnderline));
    f.setStrikeOut(Font.Style.testFlag(TFont::fsStrikeOut));
    return f;
}

QByteArray translatablePropertyName(const QObject *Object, const QString &PropName)
{
    // A class of ours that publishes the name itself wins.
    const QByteArray own = PropName.toLatin1();
    // Tried first with the name as given, so a class with its own writable QString "Caption"
    // property is written directly.
    if (hasStringProperty(Object, own.constData()))
        return own;
    QByteArray mapped;
    // Objects that are not widgets, such as actions, fall through to "text".
    if (PropName.compare(QLatin1StringView("Caption"), Qt::CaseInsensitive) == 0) {
        // A menu is a window of its own too, but its caption is its title.
        if (qobject_cast<const QMenu *>(Object) || qobject_cast<const QGroupBox *>(Object))
            mapped = "title";
        else if (Object->isWidgetType() && static_cast<const QWidget *>(Object)->isWindow())
            mapped = "windowTitle";
        else
            mapped = "text";
    } else if (PropName.compare(QLatin1StringView("Hint"), Qt::CaseInsensitive) == 0) {
        mapped = "toolTip";
    }
    // The mapped name must itself be a writable QString property. For example, "Hint" on an object
    // without toolTip gives an empty result.
    return !mapped.isEmpty() && hasStringProperty(Object, mapped.constData()) ? mapped : QByteArray();
}

QList<QObject *> framesOf(const QObject *Form)
{
    QList<QObject *> frames;
    for (QObject *child : Form->children())
        if (isFrame(child))
            frames.append(child);
    return frames;
}

QObject *findComponent(QObject *Container, const QString &Name)
{
    QList<QObject *> owned;
    collectOwned(Container, owned);
    for (QObject *o : owned)
        if (o->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

} // namespace orvanta

void TranslateByStrings(QObject *Container, const QString &PropName, const QStringList &Strings)
{
    QHash<QString, QString> translations;
    for (const QString &line : Strings) {
        const int eq = line.indexOf(u'=');
        // Lines without "=" or with an empty key are skipped.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).toLower();
        // Keys are lower-cased and the first occurrence wins, so a later duplicate line is
        // ignored.
        if (!translations.contains(key))
            translations.insert(key, line.mid(eq + 1));
    }
    if (translations.isEmpty())
        return;

    QList<QObject *> owned;
    collectOwned(Container, owned);
    for (QObject *o : owned) {
        // Only widgets and actions are touched; other child objects, such as layouts, are passed
        // over.
        if (!o->isWidgetType() && !qobject_cast<QAction *>(o))
            continue;
        const QByteArray prop = orvanta::translatablePropertyName(o, PropName);
        if (prop.isEmpty())
            continue;
        // The current text, lower-cased, is the lookup key. With the line "OK=Okay", a button
        // reading "ok" becomes "Okay".
        const QString translated = translations.value(o->property(prop.constData()).toString().toLower());
        if (!translated.isEmpty())
            o->setProperty(prop.constData(), translated);
    }
}

void TranslateProperty(QWidget *Form, const QString &LangFile, const QString &Section, const QString &PropName,
                       bool IncludeFrames)
{
    if (!Form)
        return;
    orvanta::IniFile ini;
    // A missing or unreadable language file leaves every text as designed.
    if (!ini.load(LangFile))
        return;
    // Applied only after every section key, so the strings also see texts that the section already
    // set and may replace them again.
    const QStringList strings = ini.sectionPairs(QStringLiteral("TranslationStrings"));
    const QList<QObject *> frames = IncludeFrames ? orvanta::framesOf(Form) : QList<QObject *>();

    for (const QString &line : ini.sectionPairs(Section)) {
        const int eq = line.indexOf(u'=');
        // With no "=", eq is -1, so left and mid both return the whole line. "Label1" then sets
        // Label1's text to "Label1".
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1StringView("@")) {
            // "@" is ignored when Form is embedded rather than top-level.
            if (Form->isWindow())
                Form->setWindowTitle(value);
            continue;
        }
        const QString text = orvanta::dequoteCaption(value);
        // A name shared by the window and a frame updates both controls.
        if (QObject *c = orvanta::findComponent(Form, key))
            setText(c, PropName, text);
        for (QObject *frame : frames)
            if (QObject *c = orvanta::findComponent(frame, key))
                setText(c, PropName, text);
    }

    TranslateByStrings(Form, PropName, strings);
    for (QObject *frame : frames)
        TranslateByStrings(frame, PropName, strings);
}

void TranslateCaptions(QWidget *Form, const QString &Section, bool IncludeFrames)
{
    TranslateProperty(Form, GetLangFileName(), Section, QStringLiteral("Caption"), IncludeFrames);
}

void ApplyAuxFont(QWidget *Form)
{
    // Without a profile or a form, nothing changes; otherwise the profile's AuxFont is
    // dereferenced.
    if (Profile && Form)
        SetFormFont(Form, orvanta::toQFont(*Profile->AuxFont), false);
}

void ApplyStandardFont(QWidget *Form)
{
    if (Form)
        SetStandardFormFont(Form);
}
