/*
 * Holds the state and error handling common to return imports. beginRun must come first, because
 * it creates the helpers that insertRegister and the accessors dereference; the register row must
 * exist before the success text can look up its manifests. abandonOnError wraps the work and turns
 * failures into a rollback and -1.
 */
#include "planners/ReturnImportRun.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "db/Transaction.h"
#include "planners/ReturnRegister.h"

#include <QStringList>

const QString ReturnImportRun::MensagemSucesso = QStringLiteral("Arquivo importado com sucesso!");
const QString ReturnImportRun::MensagemInconsistencias = QStringLiteral(
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");
const QString ReturnImportRun::MensagemErro = QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");

ReturnImportRun::ReturnImportRun(db::Session& session, platform::Dialogs& dialogs)
    : m_session(session), m_dialogs(dialogs)
{
}

// Defined here because the header only forward-declares ReturnRegister, and unique_ptr needs the
// complete type to delete it.
ReturnImportRun::~ReturnImportRun() = default;

void ReturnImportRun::beginRun(double codigo_empresa, InconsistencyRecorder::Target target, OrderChecks::PlateRule rule)
{
    m_codigoEmpresa = codigo_empresa;
    m_failures = 0;
    m_idRetorno = 0;
    m_storesInconsistencies = target == InconsistencyRecorder::Target::Table;
    // The same list object is emptied and reused, so references from inconsistencias() stay valid
    // across runs.
    m_list.clear();
    // Made before the checks, which are built on it.
    m_recorder = std::make_unique<InconsistencyRecorder>(m_session, m_list, target, codigo_empresa);
    m_checks = std::make_unique<OrderChecks>(m_session, *m_recorder, rule);
    m_register = std::make_unique<ReturnRegister>(m_session, codigo_empresa);
}

void ReturnImportRun::insertRegister(const QString& nomeArquivo, const db::Value& fallbackModalidade)
{
    m_register->readRunValues(fallbackModalidade);
    m_idRetorno = m_register->insertRegister(nomeArquivo);
}

QString ReturnImportRun::successText(const QList<ImportedManifest>& manifests)
{
    if (manifests.isEmpty())
        return MensagemSucesso;
    QStringList lines{MensagemSucesso, QString(), QStringLiteral("Romaneios criados:")};
    for (const ImportedManifest& manifest : manifests) {
        QStringList pedidos;
        for (qint64 pedido : manifest.pedidos)
            pedidos << QString::number(pedido);
        // The first arg fills %1; the second fills %2 and %3 in one pass, so a percent sign in the
        // plate is not taken for a marker.
        lines << QStringLiteral("Romaneio %1, placa %2: pedidos %3")
                     .arg(manifest.romaneio)
                     .arg(manifest.placa.isEmpty() ? QStringLiteral("não informada") : manifest.placa,
                          pedidos.join(QStringLiteral(", ")));
    }
    return lines.join(u'\n');
}

QString ReturnImportRun::mensagemSucesso()
{
    return m_namesManifests ? successText(importedManifests(m_session, qint64(m_idRetorno))) : MensagemSucesso;
}

namespace {

void rollbackQuietly(std::optional<db::Transaction>& transaction)
{
    if (!transaction)
        return;
    // A failing rollback must not replace the error being handled.
    try {
        transaction->rollback();
    } catch (...) {
    }
}

} // namespace

double ReturnImportRun::abandonOnError(const std::function<double(std::optional<db::Transaction>&)>& body)
{
    // Declared outside the try so that it outlives the body and the handlers can still roll it
    // back. The body commits for itself; nothing here does.
    std::optional<db::Transaction> transaction;
    try {
        return body(transaction);
    } catch (const norva::Abort&) {
        // The step that stopped the run has shown its own message.
        rollbackQuietly(transaction);
        return -1;
    } catch (const std::exception& error) {
        // Rolled back before the box, so the transaction does not stay open while the user reads
        // it.
        rollbackQuietly(transaction);
        m_dialogs.error(MensagemErro + norva::messageOf(error));
        return -1;
    }
}
