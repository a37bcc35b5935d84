#include "core/model/PathError.h"

#include "core/model/ShownText.h"

#include <QDir>

namespace roror {

namespace {

QString describe(const QString& path, const QString& message, const QString& reason)
{
    // The sentence names the path on one line and in its own order, a path in the home from "~";
    // `path()` keeps it as it is.
    QString text = message.arg(ShownText::wholeHomePath(path, QDir::homePath()));
    if (reason.isEmpty())
        return text;
    // Full-width punctuation (a Chinese sentence's "：") carries its own space.
    const char16_t last = text.isEmpty() ? u' ' : text.back().unicode();
    const bool fullWidth = (last >= 0x3000 && last <= 0x303f) || (last >= 0xff00 && last <= 0xffef);
    return fullWidth ? text + reason : text + QLatin1Char(' ') + reason;
}

} // namespace

PathError::PathError(const QString& path, const QString& message, const QString& reason)
    : m_path(path)
    , m_description(describe(path, message, reason))
    , m_what(m_description.toUtf8())
{
}

} // namespace roror
