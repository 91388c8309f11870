/*
 * Carries out the commands on planner returns: importing one, showing its details, undoing it and
 * viewing its stored file. Company, period, layout and current row are read from the console when
 * a command starts. Import and undo run as operations on a context from the console, and the
 * register list is reopened afterwards so that it shows their effect. Windows, the display of
 * import results and the opening of files can each be taken over by a hook. The preview command
 * relies on the same importRequest and showImported as the direct import.
 */
#include "ui/RouteReturns.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "planners/ImportPreview.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutingContext.h"
#include "ui/RoutingConsole.h"
#include "ui/U_ImportacaoRotas.h"
#include "ui/U_RoteirizadosDetalhes.h"
#include "ui/U_VisualizarArquivoRetorno.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

const QString RouteReturns::FiltroArquivos = QStringLiteral("Arquivos de Texto (*.txt)|*.TXT");

namespace {

// Creating a widget needs a QApplication; under a plain core or GUI application the cast gives
// null and no import window is built.
bool hasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

RouteReturns::RouteReturns(RoutingConsole& console, platform::Dialogs& dialogs, QWidget* owner,
                           std::function<void()> focusCompany)
    : m_console(console), m_dialogs(dialogs), m_owner(owner), m_focusCompany(std::move(focusCompany))
{
}

// Defined here because the header only forward-declares the types held by unique_ptr, and
// destroying them needs their full definitions.
RouteReturns::~RouteReturns() = default;

void RouteReturns::showModal(QDialog& window)
{
    if (m_showModal)
        m_showModal(window);
    else
        window.exec();
}

std::optional<ImportRequest> RouteReturns::importRequest()
{
    const RoutingLayout layout = m_console.layout();
    ImportRequest request{m_console.currentCompanyRowCode(), layout, {}, m_console.periodStart(), m_console.periodEnd()};
    request.namesManifests = true;
    // Zero is what the console returns when no company row is current. Abort leaves the whole
    // command, whereas the empty optional below stands for a cancelled file choice.
    if (request.company == 0) {
        m_dialogs.information(route_returns::MensagemSelecioneEmpresa);
        if (m_focusCompany)
            m_focusCompany();
        throw norva::Abort();
    }
    // For any other source the path stays empty and no file is asked for.
    if (m_console.capabilities().returnSource == ReturnSource::File) {
        request.path = m_dialogs.openFile(QStringLiteral("Abrir"), FiltroArquivos);
        if (request.path.isEmpty())
            return std::nullopt;
    }
    return request;
}

void RouteReturns::B_ProcessarRetornoClick()
{
    if (!m_dialogs.question(route_returns::PerguntaProcessar))
        return;
    if (!m_console.capabilities().processarRetorno)
        return;
    const std::optional<ImportRequest> request = importRequest();
    if (!request)
        return;
    RoutingContext context = m_console.context(m_dialogs);
    const ImportResult result = importReturn(context, *request);
    // The Ravex return ran in the monitoring window, whose log the user has read: the lists show what
    // it linked. A Visilog period without routes ran no import: its warning was all there was to show.
    if (result.viaMonitoring) {
        m_console.refresh();
        return;
    }
    if (!result.outcome.ran())
        return;
    // Results come before the reload: with the default modal window, the list is reopened once the
    // user has closed it.
    showImported(result);
    m_console.reopenReturnList();
}

void RouteReturns::showImported(const ImportResult& result)
{
    // The hook receives every result passed here, with or without inconsistencies; the window
    // needs inconsistencies to show, a widget application and a planner that names an import
    // window.
    if (m_importFinished) {
        m_importFinished(result);
    } else if (result.showsInconsistencies() && hasWidgets()) {
        const PlannerCapabilities& planner = m_console.capabilities();
        if (!planner.importWindowName.isEmpty()) {
            TF_ImportacaoRotas window(result.inconsistencies, planner.importWindowName,
                                      planner.importWindowCaption, m_dialogs, m_owner);
            showModal(window);
        }
    }
}

void RouteReturns::VisualizarDetalhes()
{
    // The window is created on first use and kept for later calls. Its source and layout are set
    // again each time because the console's layout can differ from the last call.
    if (!m_details)
        m_details = std::make_unique<TF_RoteirizadosDetalhes>(m_console.session(), m_owner);
    m_details->setMasterSource(&m_console.qryRetorno());
    m_details->setLayoutExportacao(m_console.layout());
    showModal(*m_details);
}

void RouteReturns::ExcluirRota()
{
    db::Query& list = m_console.qryRetorno();
    if (!list.isOpen() || list.currentRow() < 0)
        return;
    // The id is taken before the undo, since it is needed after the list has been reopened to find
    // the same row again.
    const db::Value id = list.current(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
    RoutingContext context = m_console.context(m_dialogs);
    const UndoOutcome outcome = undoReturn(context, {id.toInt(), m_console.layout()});
    // Outcomes other than these two leave the list and its current row as they were.
    if (outcome != UndoOutcome::NotUndone && outcome != UndoOutcome::Undone)
        return;
    m_console.reopenReturnList();
    const int found = list.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), id);
    // A row that is no longer in the list is not found, and the reopened list then keeps the
    // position it has.
    if (found >= 0)
        list.setCurrentRow(found);
}

bool RouteReturns::hasStoredFile()
{
    db::Query& list = m_console.qryRetorno();
    if (!list.isOpen() || list.currentRow() < 0)
        return false;
    return !list.current(QStringLiteral("ARQUIVO")).toByteArray().isEmpty();
}

QString RouteReturns::temporaryPathFor(const QString& nomeArquivo, double idRetorno)
{
    // Only what follows the last folder separator of either platform counts as the name.
    const qsizetype cut = std::max(nomeArquivo.lastIndexOf(u'/'), nomeArquivo.lastIndexOf(u'\\'));
    // Without a separator cut is -1 and the whole name is kept. "C:\retornos\rota.txt" gives
    // "rota.txt", while "rotas/.." with id 15 gives "retorno_15.txt", because ".." would name a
    // folder.
    QString name = nomeArquivo.mid(cut + 1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("retorno_%1.txt").arg(qint64(idRetorno));
    return QDir(QDir::tempPath()).filePath(name);
}

void RouteReturns::VisualizarArquivoRetorno()
{
    db::Query& list = m_console.qryRetorno();
    if (!list.isOpen() || list.currentRow() < 0)
        return;
    const db::Value arquivo = list.current(QStringLiteral("ARQUIVO"));
    if (arquivo.isNull())
        return;
    const QString path = temporaryPathFor(list.current(QStringLiteral("NOME_ARQUIVO")).toString(),
                                          list.current(QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble());
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file of
    // the same name intact. The conditions run in order and stop at the first failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(arquivo.toByteArray()) < 0 || !file.commit())
        throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
    m_lastSavedFile = path;
    const bool opened = m_openFile ? m_openFile(path) : openWithDesktop(path);
    if (opened)
        return;
    // The fallback window shows the bytes from the list row, not the file just saved.
    TF_VisualizarArquivoRetorno viewer(arquivo.toByteArray(), list.current(QStringLiteral("NOME_ARQUIVO")).toString(),
                                       m_dialogs, m_owner);
    showModal(viewer);
}

bool RouteReturns::openWithDesktop(const QString& path)
{
    // Without a desktop session or its opener nothing would show the file.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")
        || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
