#pragma once

#include <QString>

#include <stdexcept>

// An import, export or report that cannot be done: the file, the row and
// the column at fault are in the text, which is ready to show. Whatever
// raised it left the block's tables as they were.
class ExchangeError : public std::runtime_error {
public:
    explicit ExchangeError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
