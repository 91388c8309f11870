#include "ui/RouteReturns.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "route_import/PathFindReturnImport.h"
#include "ui/U_ImportacaoPathFindRotas.h"
#include "ui/U_RoteirizadosDetalhes.h"
#include "routing_export/RoutingContext.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

const QString RouteReturns::PerguntaProcessar = QStringLiteral("Deseja Confirmar o Processo de Retorno?");
const QString RouteReturns::MensagemSelecioneEmpresa =
    QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação.");
const QString RouteReturns::FiltroArquivos = QStringLiteral("Arquivos de Texto (*.txt)|*.TXT");
const QString RouteReturns::PerguntaDesfazer = QStringLiteral("Deseja desfazer a rota importada pelo sistema?");
const QString RouteReturns::MensagemDesfazerRavex = QStringLiteral("Processo desfazer rota Ravex não permitido.");
const QString RouteReturns::MensagemNaoDesfeita =
    QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências.");
const QString RouteReturns::MensagemDesfeita = QStringLiteral("Processo desfazer rota concluído.");

namespace {

bool hasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QString layoutName(int layout)
{
    switch (layout) {
    case 2: return QStringLiteral("Visilog");
    case 4: return QStringLiteral("Ravex 2.0");
    case 5: return QStringLiteral("Roadnet");
    default: return QString::number(layout);
    }
}

} // namespace

RouteReturns::RouteReturns(RoutingContext& console) : m_console(console) {}

RouteReturns::~RouteReturns() = default;

void RouteReturns::showModal(QDialog& window)
{
    if (m_showModal)
        m_showModal(window);
    else
        window.exec();
}

void RouteReturns::B_ProcessarRetornoClick()
{
    if (!m_console.dialogs().question(PerguntaProcessar))
        return;
    const int layout = m_console.layout();
    if (layout < 2 || layout > 5)
        return;
    const double codigoEmpresa = m_console.currentCompanyRowCode();
    if (codigoEmpresa == 0) {
        m_console.dialogs().information(MensagemSelecioneEmpresa);
        m_console.focusCompany();
        throw norva::Abort();
    }
    if (layout != 3) {
        m_console.dialogs().information(
            QStringLiteral("A importação do retorno do layout %1 ainda não está disponível.").arg(layoutName(layout)));
        throw norva::Abort();
    }
    processarPathFind(codigoEmpresa);
}

void RouteReturns::processarPathFind(double codigoEmpresa)
{
    const QString caminho = m_console.dialogs().openFile(QStringLiteral("Abrir"), FiltroArquivos);
    if (caminho.isEmpty())
        return;
    PathFindReturnImport import(m_console.session(), m_console.dialogs());
    import.idTipoDespesaPedagio = m_console.parametro(QStringLiteral("ID_TIPO_DESPESA_PEDAGIO")).toDouble();
    const bool monitoradoPathFind =
        m_console.parametro(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).toInt() == 1
        && m_console.parametro(QStringLiteral("LAYOUT_INTEGRACAO")).toString() == QLatin1String("P");
    const double result = monitoradoPathFind ? import.processaRetorno14_6(caminho, codigoEmpresa)
                                             : import.processaRetorno(caminho, codigoEmpresa);
    if (m_importFinished) {
        m_importFinished(import, result);
    } else if (result == 0 && hasWidgets()) {
        TF_ImportacaoPathFindRotas window(import, m_console.dialogs(), owner());
        showModal(window);
    }
    reopenList();
}

QWidget* RouteReturns::owner() const
{
    // The routing window owns the windows it opens, so they stand over it; a console has no window.
    return dynamic_cast<QWidget*>(&m_console);
}

void RouteReturns::reopenList() { m_console.reopenReturnList(); }

void RouteReturns::VisualizarDetalhes()
{
    if (!m_details)
        m_details = std::make_unique<TF_RoteirizadosDetalhes>(m_console.session(), owner());
    m_details->setMasterSource(&m_console.qryRetorno());
    m_details->setLayoutExportacao(m_console.layout());
    showModal(*m_details);
}

void RouteReturns::ExcluirRota()
{
    db::Query& list = m_console.qryRetorno();
    if (!list.isOpen() || list.currentRow() < 0)
        return;
    if (!m_console.dialogs().question(PerguntaDesfazer, m_console.caption()))
        return;
    const db::Value id = list.current(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
    if (m_console.layout() == 4) {
        m_console.dialogs().information(MensagemDesfazerRavex);
        return;
    }
    try {
        db::Query undo(m_console.session(),
                       QStringLiteral("select pkg_romaneio.desfazer_roteirizados(:p_id_retorno_roteirizador)"));
        undo.bind(QStringLiteral("p_id_retorno_roteirizador"), id);
        undo.execute();
    } catch (const std::exception&) {
        // The routine's refusal shows through the return that stays listed with its reason.
    }
    reopenList();
    const int found = list.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), id);
    if (found >= 0) {
        list.setCurrentRow(found);
        m_console.dialogs().information(MensagemNaoDesfeita);
    } else {
        m_console.dialogs().information(MensagemDesfeita);
    }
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(arquivo.toByteArray()) < 0 || !file.commit())
        throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
    m_lastSavedFile = path;
    if (m_openFile)
        m_openFile(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
