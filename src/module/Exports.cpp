/*
 * Gives a C host three entry points: one binds the session module to the host's PostgreSQL
 * connection, one opens the routing window and one tears the module down. The window takes its
 * database session and interface language from the shared data module, which DBSync sets up, so
 * DBSync belongs before it. DBSync and LibExit catch every exception themselves, while the window
 * command runs inside norva::runCommand.
 */
#include "ui/CommandRunner.h"
#include "db/HostSession.h"
#include "module/ModuleObjects.h"
#include "db/SharedRoutines.h"
#include "db/U_Datamodule_Library.h"
#include "ui/U_Erro.h"
#include "ui/QtDialogs.h"
#include "ui/U_IntegracaoPedidosRoteirizacao.h"

#include <QDateTime>
#include <QDialog>
#include <cstdio>
#include <libpq-fe.h>

#define NORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Errors of the entry points cannot cross into the host's C code: they are reported and swallowed.
void reportEntryError(const std::exception& error)
{
    std::fprintf(stderr, "erro: %s\n", norva::messageOf(error).toLocal8Bit().constData());
}

void synchronise(PGconn* hostConnection)
{
    if (!hostConnection)
        throw norva::Error(QStringLiteral("DBSync: a conexão do sistema principal não foi informada."));
    if (PQstatus(hostConnection) != CONNECTION_OK)
        throw norva::Error(QStringLiteral("DBSync: a conexão do sistema principal não está ativa."));
    module::ensureCreated();
    // The error window is looked up when an error occurs, not here, so a host without a GUI can
    // still synchronise; its errors then go to stderr.
    norva::setErrorHandler([](const std::exception& error) {
        if (TF_Erro* window = module::errorWindow())
            window->Translate(nullptr, error);
        else
            reportEntryError(error);
    });
    TDataModule_Library& dataModule = *DataModule_Library();
    db::Session& database = dataModule.Database1;
    // The host connection is attached twice: first so the parameters can be read through it, then
    // again after they have been set on the detached session.
    database.close();
    database.attach(hostConnection);
    const QStringList parameters = HostSession::consumeConnectionParameters(database);
    database.detach();
    database.setParameters(parameters);
    database.attach(hostConnection);
    dataModule.setActiveLanguage(HostSession::languageOf(parameters));
}

void openRoutingWindow(bool modal)
{
    if (!module::ensureApplication())
        throw norva::Error(QStringLiteral("Não há aplicação gráfica para abrir a janela."));
    module::ensureCreated();
    module::useQtTranslations(DataModule_Library()->activeLanguage());
    QDialog* window = new TF_IntegracaoPedidosRoteirizacao(DataModule_Library()->Database1);
    F_IntegracaoPedidosRoteirizacao = window;
    if (!modal) {
        // A modeless window outlives this call and deletes itself on closing, which also resets
        // the global QPointer to null.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return;
    }
    // Destroyed on every way out, also when the server's clock cannot be read.
    const std::unique_ptr<QDialog> owned(window);
    const QDateTime server = DataHoraServidor(DataModule_Library()->Database1);
    // When the clocks disagree the user sees only the warning; the window is destroyed without
    // being shown.
    if (!clocksAgree(server, QDateTime::currentDateTime())) {
        platform::QtDialogs(window).warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    } else {
        window->exec();
    }
}

} // namespace

NORVA_EXPORT void DBSync(void* /*reserved1*/, void* hostConnection, void* /*reserved3*/)
{
    try {
        synchronise(static_cast<PGconn*>(hostConnection));
    } catch (const std::exception& error) {
        reportEntryError(error);
    } catch (...) {
        std::fprintf(stderr, "erro: DBSync\n");
    }
}

NORVA_EXPORT void Ex_F_IntegracaoPedidosRoteirizacao(void* /*reserved*/, unsigned char modal)
{
    norva::runCommand([modal] { openRoutingWindow(modal != 0); });
}

NORVA_EXPORT void LibExit(void)
{
    // Exceptions from the teardown end here, as they must not unwind into the host's C code.
    try {
        module::release();
    } catch (...) {
    }
}
