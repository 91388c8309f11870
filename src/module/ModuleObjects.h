#pragma once

#include <QPointer>

class QDialog;
class TF_Erro;

// The module-wide objects that live from the first DBSync until LibExit.
namespace module {

// Creates the session module when it does not exist yet.
void ensureCreated();
// Destroys the error window, the session module and an open routing window.
void release();

// The error window, created on first use (it needs a running application object).
TF_Erro* errorWindow();

// Creates the application object when the host has none; true when a GUI is available.
bool ensureApplication();

// Qt's own dialogs speak the session module's interface language from now on.
void useQtTranslations(int language);

} // namespace module

// Module-wide reference to the open routing-integration window, null while none is open.
extern QPointer<QDialog> F_IntegracaoPedidosRoteirizacao;
