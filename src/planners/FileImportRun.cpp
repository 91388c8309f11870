/*
 * Imports a planner's return file in one transaction. run clears and claims the key lists, then
 * importFile reads and splits the file, adds the register row, locks the orders the lines name and
 * hands the lines to the layout's readLines. The failure count that results decides between a
 * rollback with failedRunResult and storing the file, its digest and the delivery sequence before
 * the commit. Errors thrown on the way are left to abandonOnError.
 */
#include "planners/FileImportRun.h"

#include "db/SharedRoutines.h"
#include "db/Transaction.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "formats/TextEncoding.h"
#include "planners/InconsistencyRecorder.h"
#include "planners/OrderChecks.h"
#include "planners/ReturnDigest.h"
#include "planners/ReturnRegister.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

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
    // The size is checked before opening, so an oversized file is refused without reading any of
    // it.
    if (info.size() > maximumBytes)
        throw norva::Error(tooLarge);
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly))
        throw norva::Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, file.errorString()));
    // Asking for one byte over the limit shows a file that grew after the size check: with a limit
    // of 100, a file now 150 long yields 101 bytes and is refused below, where a read of exactly
    // 100 would pass as complete.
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
    // Without a separator both searches give -1, so the cut is -1 and mid(0) keeps the whole name.
    const qsizetype cut = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    return caminho.mid(cut + 1);
}

} // namespace

FileImportRun::FileImportRun(db::Session& session, platform::Dialogs& dialogs)
    : ReturnImportRun(session, dialogs)
{
}

FileImportRun::~FileImportRun() = default;

QStringList FileImportRun::splitLines(const QByteArray& contents)
{
    // Planners write CR LF, LF or, from older Mac tools, CR alone: each ends a line.
    const QString text = platform::fromWindows1252(contents);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // Blank lines are kept: "a", CR LF, CR LF, "b" gives "a", "" and "b", since the LF after a
        // CR is skipped below and not counted as a second end.
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

double FileImportRun::run(const QString& caminho, double codigo_empresa)
{
    beginRun(codigo_empresa, InconsistencyRecorder::Target::List, OrderChecks::PlateRule::HyphenAsBlank);
    ApagaClausulaIn(session(), InconsistencyRecorder::KeyInconsistencies);
    ApagaClausulaIn(session(), ReturnRegister::KeyManifests);
    const KeyListsInUse lists(session(), {InconsistencyRecorder::KeyInconsistencies, ReturnRegister::KeyManifests,
                                          ReturnRegister::KeyRouteOrders});
    return importFile(caminho);
}

double FileImportRun::importFile(const QString& caminho)
{
    return abandonOnError([&](std::optional<db::Transaction>& transaction) {
        // The file is read and split before the transaction starts, so a missing or oversized file
        // fails without one open.
        const QByteArray contents = readWholeFile(caminho, m_maximumFileBytes);
        const QStringList lines = splitLines(contents);
        transaction.emplace(session());
        insertRegister(nameWithoutFolder(caminho), db::Value(QStringLiteral("0")));

        checks().travaPedidos(ordersOf(lines));
        readLines(lines);

        if (failures() > 0) {
            // Rolling back before the closing box keeps the order locks from being held while the
            // user reads it.
            transaction->rollback();
            return failedRunResult();
        }
        // The stored file and the delivery sequence belong to the run: it commits whole or not at all.
        registro().storeFile(idRetorno(), contents);
        return_digest::storeDigest(session(), idRetorno(), return_digest::digestOf(contents));
        registro().AjustaOrdemPedidos();
        transaction->commit();
        dialogs().information(mensagemSucesso());
        return idRetorno();
    });
}

double FileImportRun::failedRunResult()
{
    dialogs().error(MensagemInconsistencias);
    return 0;
}
