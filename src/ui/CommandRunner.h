#pragma once

#include "core/Error.h"

#include <exception>
#include <functional>

namespace norva {

using ErrorHandler = std::function<void(const std::exception&)>;

// The module-wide handler of errors no command handled; DBSync installs the error window.
void setErrorHandler(ErrorHandler handler);
void handleError(const std::exception& error);

// Runs one user command: a silent stop is ignored, every other error goes to the handler.
// Returns true when the command ran to its end.
template <typename Command>
bool runCommand(Command&& command)
{
    try {
        command();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const std::exception& error) {
        handleError(error);
        return false;
    } catch (...) {
        handleError(Error(QStringLiteral("Erro desconhecido.")));
        return false;
    }
}

} // namespace norva
