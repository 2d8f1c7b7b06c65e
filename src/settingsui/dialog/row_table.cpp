/*
 * Converts constant row definitions into bindings, one per entry and in order. Control, property
 * and EnabledBy are read as Latin-1; captions, units and items as UTF-8. Source stays empty.
 */
#include "settingsui/dialog/row_table.h"

QList<TBinding> BindingsFromTable(std::span<const TRowDef> ARows)
{
    QList<TBinding> rows;
    for (const TRowDef &s : ARows) {
        TBinding b;
        b.Control = QString::fromLatin1(s.Control);
        b.Page = s.Page;
        b.InnerPage = s.InnerPage;
        b.Target = s.Target;
        b.Property = QString::fromLatin1(s.Property);
        b.Kind = s.Kind;
        b.Caption = QString::fromUtf8(s.Caption);
        b.Min = s.Min;
        b.Max = s.Max;
        b.Unit = QString::fromUtf8(s.Unit);
        for (const char *item : s.Items)
            b.Items << QString::fromUtf8(item);
        b.EnabledBy = QString::fromLatin1(s.EnabledBy);
        rows << b;
    }
    return rows;
}
