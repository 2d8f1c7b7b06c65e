#pragma once

// A printable page made from a template file: the template is read (a byte-order mark decides the
// encoding), turned into the page by the caller, and written in UTF-8 with a byte-order mark, atomically,
// its folder made.

#include <QString>

#include <functional>

namespace orvanta {

// ABuild turns the template's text into the page, or returns false with a reason. False with the
// operator's message: "Template file not found!", or AFailPrefix followed by the reason.
bool WriteTemplatePage(const QString &ATemplateFile, const QString &AOutputFile,
                       const std::function<bool(const QString &ATemplate, QString &APage, QString &AWhy)> &ABuild,
                       const QString &AFailPrefix, QString &AError);

} // namespace orvanta
