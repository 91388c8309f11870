#include "ui/CommandRunner.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace norva {

namespace {

// Before DBSync the platform's own box shows the raw message.
void defaultHandler(const std::exception& error)
{
    const QString text = messageOf(error);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), text);
    else
        std::fprintf(stderr, "erro: %s\n", text.toLocal8Bit().constData());
}

ErrorHandler& currentHandler()
{
    static ErrorHandler handler = defaultHandler;
    return handler;
}

} // namespace

void setErrorHandler(ErrorHandler handler) { currentHandler() = handler ? std::move(handler) : defaultHandler; }

void handleError(const std::exception& error)
{
    if (dynamic_cast<const Abort*>(&error))
        return;
    try {
        currentHandler()(error);
    } catch (const std::exception& failure) {
        // The handler itself failed (for instance the connection is gone): nothing more can be shown.
        std::fprintf(stderr, "erro: %s\n", messageOf(failure).toLocal8Bit().constData());
    } catch (...) {
    }
}

} // namespace norva
