#pragma once

// Rows of the settings pages' form layouts: finding a control's row, putting a button beside it, adding
// a row after it, showing or hiding it.

#include <QFormLayout>

class QString;
class QWidget;

// The form layout holding AControl and its row there (directly or inside a row layout); nullptr without.
QFormLayout *FormRow(QWidget *AControl, int &ARow);
// Puts AExtra beside AControl in its row: an edit keeps the row's width, a check box its own.
void AppendToField(QWidget *AControl, QWidget *AExtra);
// A row of its own after AControl's row.
void InsertRowAfter(QWidget *AControl, const QString &ALabel, QWidget *AWidget);
void SetRowVisible(QWidget *AControl, bool AVisible);
