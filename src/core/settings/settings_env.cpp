/*
 * Holds two process-wide hooks, each in an atomic: screen metrics and settings error reporting.
 * Each has a fallback when none is installed: 96 ppi and a message box. Sizes scale to the main
 * form's ppi with a rounding integer multiply-divide. It also decides which settings keys are
 * secret, by name suffix or by a class's SecretKeys class info, and masks their values.
 */
#include "core/settings/settings_env.h"

#include "core/settings/com_font.h"
#include "core/util/mz_utils_msgbox.h"

#include <QByteArray>
#include <QList>
#include <QMetaClassInfo>
#include <QMetaObject>
#include <QtGlobal>

#include <atomic>

namespace orvanta {

namespace {
std::atomic<ScreenMetricsProvider> g_screen{nullptr};
std::atomic<SettingsErrorReporter> g_reporter{nullptr};

int mulDiv(int v, int num, int den)
{
    // Uses a 64-bit product and rounds half away from zero: 7 at 120/96 gives (840+48)/96 = 9, and
    // -7 gives -9.
    return static_cast<int>((static_cast<qint64>(v) * num + (v < 0 ? -den / 2 : den / 2)) / den);
}
} // namespace

void setScreenMetricsProvider(ScreenMetricsProvider provider) { g_screen = provider; }

ScreenMetrics screenMetrics()
{
    const ScreenMetricsProvider p = g_screen.load();
    ScreenMetrics m = p ? p() : ScreenMetrics{};
    // A provider that reports no ppi is treated like no provider at all.
    if (m.ppi <= 0)
        m.ppi = 96;
    return m;
}

int mainFormPPI() { return screenMetrics().ppi; }

int scaleToDPI(int px) { return mulDiv(px, mainFormPPI(), 96); }

void scaleFontsToDPI(std::initializer_list<TFont *> fonts, int fromPPI)
{
    const int ppi = mainFormPPI();
    // A zero or negative source ppi means unknown, so the fonts are left alone.
    if (fromPPI <= 0 || fromPPI == ppi)
        return;
    for (TFont *f : fonts)
        f->Height = mulDiv(f->Height, ppi, fromPPI);
}

void setSettingsErrorReporter(SettingsErrorReporter reporter) { g_reporter = reporter; }

void reportSettingsError(const QString &text)
{
    if (const SettingsErrorReporter r = g_reporter.load())
        r(QStringLiteral("Error"), text);
    else
        MyMessageBox(text, QStringLiteral("Error"), MB_OK | MB_ICONERROR);
}

bool isSecretSettingsKey(const QMetaObject &mo, const char *key)
{
    const QByteArray wanted(key);
    // Named like a credential: secret whatever class holds it (broadcast outputs, database settings).
    const QByteArray lower = wanted.toLower();
    for (const char *suffix : {"password", "pass", "apikey", "servicekey"})
        if (lower.endsWith(suffix))
            return true;
    for (const QMetaObject *m = &mo; m; m = m->superClass()) {
        const int i = m->indexOfClassInfo("SecretKeys");
        // indexOfClassInfo also finds superclass entries; an index below this class's offset
        // belongs to a superclass, which the loop reaches later. A missing entry returns -1 and is
        // skipped here too.
        if (i < m->classInfoOffset())
            continue;
        // The value is a comma-separated list; names are trimmed and compared with their case
        // kept.
        const QList<QByteArray> names = QByteArray(m->classInfo(i).value()).split(',');
        for (const QByteArray &n : names)
            if (n.trimmed() == wanted)
                return true;
    }
    return false;
}

QString maskedSecret(const QString &value)
{
    // An empty secret stays empty so an unset value still reads as unset; any other value becomes
    // eight asterisks, which hides its length.
    if (value.isEmpty())
        return value;
    return QStringLiteral("********");
}

} // namespace orvanta
