/*
 * Runs a file import from path to closing box. Each run first resets its state and makes fresh
 * helpers, then reads the file, opens the transaction, writes the register row, locks the orders
 * and lets the layout read the lines. The failure count then decides between rollback and commit.
 * Exceptions end in a rollback and the result -1.
 */
#include "route_import/FileImportRun.h"

#include "db/SharedRoutines.h"
#include "db/Transaction.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "formats/TextEncoding.h"
#include "route_import/InconsistencyRecorder.h"
#include "route_import/OrderChecks.h"
#include "route_import/ReturnRegister.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

const QString FileImportRun::MensagemSucesso = QStringLiteral("Arquivo importado com sucesso!");
const QString FileImportRun::MensagemInconsistencias = QStringLiteral(
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");
const QString FileImportRun::MensagemErro = QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");

namespace {

// Only a regular file of a size a return can have is read: a pipe would wait for ever and a device
// would never end.
QByteArray readWholeFile(const QString& caminho, qint64 maximumBytes)
{
    if (caminho.trimmed().isEmpty())
        throw norva::Error(QStringLiteral("Nenhum arquivo de retorno foi informado."));
    const QFileInfo info(caminho);
    if (!info.exists())
        throw norva::Error(QStringLiteral("O arquivo %1 não existe.").arg(caminho));
    if (!info.isFile())
        throw norva::Error(QStringLiteral("%1 não é um arquivo comum.").arg(caminho));
    const QString tooLarge = QStringLiteral("O arquivo %1 passa de %2 bytes: não é um arquivo de retorno.").arg(caminho).arg(maximumBytes);
    // Refuses a large file before any of it is loaded.
    if (info.size() > maximumBytes)
        throw norva::Error(tooLarge);
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly))
        throw norva::Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, file.errorString()));
    // Asks for one byte more than allowed, so a file that grew after the size check is still
    // noticed: with a limit of 100, a result of 101 bytes is too large.
    QByteArray contents = file.read(maximumBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw norva::Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, file.errorString()));
    if (contents.size() > maximumBytes)
        throw norva::Error(tooLarge);
    return contents;
}

// The register keeps the name without its folder, whichever separator the path used.
QString nameWithoutFolder(const QString& caminho)
{
    // lastIndexOf gives -1 for a separator that is absent, so a bare name is cut at 0 and kept
    // whole; "C:\ret\a.txt" is cut at 6 and gives "a.txt".
    const qsizetype cut = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    return caminho.mid(cut + 1);
}

} // namespace

FileImportRun::FileImportRun(db::Session& session, platform::Dialogs& dialogs)
    : m_session(session), m_dialogs(dialogs)
{
}

FileImportRun::~FileImportRun() = default;

QStringList FileImportRun::splitLines(const QByteArray& contents)
{
    // Splitting an empty text would give one empty line instead of none.
    if (contents.isEmpty())
        return {};
    QStringList lines = platform::fromWindows1252(contents).split(u'\n');
    // Split leaves an empty piece after a closing feed: "a\r\nb\r\n" gives three pieces and, after
    // this, the lines "a" and "b". Blank lines inside the file stay, which keeps line numbers
    // true.
    if (contents.endsWith('\n'))
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

double FileImportRun::run(const QString& caminho, double codigo_empresa)
{
    // The object can be used for several runs, so the count, the ID and the list of the previous
    // one are cleared first.
    m_codigoEmpresa = codigo_empresa;
    m_failures = 0;
    m_idRetorno = 0;
    m_list.clear();
    ApagaClausulaIn(m_session, InconsistencyRecorder::KeyInconsistencies);
    ApagaClausulaIn(m_session, ReturnRegister::KeyManifests);
    // Needs its name: an unnamed temporary would be destroyed at once, while this one lives until
    // importFile has returned.
    const KeyListsInUse lists(m_session, {InconsistencyRecorder::KeyInconsistencies, ReturnRegister::KeyManifests,
                                         ReturnRegister::KeyRouteOrders});

    // Made before the checks, which receive a reference to it.
    m_recorder = std::make_unique<InconsistencyRecorder>(m_session, m_list, InconsistencyRecorder::Target::List,
                                                         codigo_empresa);
    m_checks = std::make_unique<OrderChecks>(m_session, *m_recorder, OrderChecks::PlateRule::HyphenAsBlank);
    m_register = std::make_unique<ReturnRegister>(m_session, codigo_empresa);
    return importFile(caminho);
}

namespace {

// Used while another error is being handled: a rollback that fails too must not replace the error
// the user is to see. Does nothing when the run stopped before its transaction began.
void rollbackQuietly(std::optional<db::Transaction>& transaction)
{
    if (!transaction)
        return;
    try {
        transaction->rollback();
    } catch (...) {
    }
}

} // namespace

double FileImportRun::importFile(const QString& caminho)
{
    // Declared outside the try block so that the handlers can reach it; it stays empty until the
    // file has been read, so an unreadable file starts no transaction.
    std::optional<db::Transaction> transaction;
    try {
        const QByteArray contents = readWholeFile(caminho, m_maximumFileBytes);
        const QStringList lines = splitLines(contents);
        transaction.emplace(m_session);
        m_register->readRunValues(db::Value(QStringLiteral("0")));
        m_idRetorno = m_register->insertRegister(nameWithoutFolder(caminho));

        // The locks come before the lines are read, so the checks work on orders already locked.
        m_checks->travaPedidos(ordersOf(lines));
        readLines(lines);

        if (m_failures > 0) {
            // Rolled back before the box opens, so the transaction does not wait for the user to
            // close it. The commit below precedes its box likewise.
            transaction->rollback();
            return failedRunResult();
        }
        // The stored file and the delivery sequence belong to the run: it commits whole or not at all.
        m_register->storeFile(m_idRetorno, contents);
        m_register->AjustaOrdemPedidos();
        transaction->commit();
        m_dialogs.information(MensagemSucesso);
        return m_idRetorno;
    } catch (const norva::Abort&) {
        // The step that stopped the run has shown its own message.
        rollbackQuietly(transaction);
        return -1;
    } catch (const std::exception& error) {
        rollbackQuietly(transaction);
        m_dialogs.error(MensagemErro + norva::messageOf(error));
        return -1;
    }
}

// Called after the rollback, so a layout that overrides it must not count on rows the run wrote.
double FileImportRun::failedRunResult()
{
    m_dialogs.error(MensagemInconsistencias);
    return 0;
}
