#pragma once

#include <QString>
#include <stdexcept>

namespace norva {

// An error whose message is meant for the user; every command hands it to the error window.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Silent stop of a command that has already shown its own message; never shown again.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Text of any exception as the user reads it.
inline QString messageOf(const std::exception& e)
{
    if (auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

} // namespace norva
