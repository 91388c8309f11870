/*
 * Writes orders or customers to a file named by prefix, time stamp and extension in the company's
 * export folder. Each write starts with prepare, which stores the folder in m_folder and sets up
 * the progress panel; the later steps rely on that member. Text files are then written here record
 * by record, while spreadsheets go to the LaterLayoutWriters with the prepared name. A missing
 * folder setting or a failed text write shows an error and throws Abort.
 */
#include "routing_export/U_ArquivoRoteirizador.h"

#include "db/SharedRoutines.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "routing_export/LaterLayoutWriters.h"
#include "routing_export/RemittanceFiles.h"
#include "routing_export/RoutingContext.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

// A name taken in this second is free in the next; more than this means a clock standing still.
constexpr qint64 kLongestWaitForName = 3000;

} // namespace

QString mensagemPastaNaoConfigurada()
{
    return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
                          "Parâmetros Venda aba \"Roteirização\". Por favor verifique.");
}

// A moment at 14:07:09 gives the eight date digits, an underscore and 140709. Exactly midnight
// gives the date digits alone, because the time part is then left out.
QString TArquivoRoteirizador::carimbo(const QDateTime& moment)
{
    QString text = moment.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (moment.time() != QTime(0, 0))
        text += u' ' + moment.time().toString(QStringLiteral("HH:mm:ss"));
    return text.remove(u'/').remove(u':').replace(u' ', u'_');
}

QString TArquivoRoteirizador::registro(const TPedidoRoteirizador& pedido)
{
    // The fields are joined without separators or padding, so each must already have its full
    // width when it gets here.
    return pedido.FIdCliente + pedido.FNumeroPedido + pedido.FPedidoInativo + pedido.FPeso + pedido.FVolume;
}

QString TArquivoRoteirizador::registro(const TClienteRoteirizador& cliente)
{
    return cliente.FId + cliente.FNome + cliente.FEndereco + cliente.FCidade + cliente.FEstado + cliente.FCep
        + cliente.FTelefone + cliente.FFax;
}

QString TArquivoRoteirizador::prepare(int records, const QString& prefix, const QString& extension)
{
    m_folder = m_console.parametro(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).toString();
    // A path made only of spaces counts as not configured. The panel is hidden before the throw
    // because no later step of this class would do it.
    if (m_folder.trimmed().isEmpty()) {
        m_console.dialogs().error(mensagemPastaNaoConfigurada());
        m_console.progress().hidePanel();
        throw norva::Abort();
    }
    platform::Progress& progress = m_console.progress();
    progress.setLabel(QStringLiteral("..."));
    progress.setMaximum(records);
    progress.refresh();
    const QString name = nomeNoSegundo(prefix, extension);
    progress.setLabel(QStringLiteral("Gerando Arquivo %1...").arg(name));
    return name;
}

// Asks for the time again on each call, which is what lets unusedName get a different name once
// the second has changed.
QString TArquivoRoteirizador::nomeNoSegundo(const QString& prefix, const QString& extension)
{
    return prefix + carimbo(DataHoraServidor(m_console.session())) + extension;
}

QString TArquivoRoteirizador::unusedName(QString name, const QString& prefix, const QString& extension)
{
    // Names carry the second only: a second dispatch within the same second would overwrite the
    // first one's file, whose orders are already registered as sent in it. It waits for the next
    // second instead, keeping the name's shape.
    QElapsedTimer waiting;
    waiting.start();
    // With a pause of 50 ms per round, about sixty names at most are tried before the 3000 ms
    // limit is passed and the error is thrown.
    while (QFileInfo::exists(caminhoNaPasta(m_folder, name))) {
        if (waiting.elapsed() > kLongestWaitForName)
            throw norva::Error(QStringLiteral("O arquivo %1 já existe na pasta de exportação.").arg(name));
        QThread::msleep(50);
        name = nomeNoSegundo(prefix, extension);
    }
    return name;
}

template <class Record>
QString TArquivoRoteirizador::writeText(const QList<Record>& records, const QString& prefix, const QString& failurePrefix)
{
    // Stays outside the try, so the Abort for a missing folder cannot lead to a second message
    // from the catch below.
    const QString prepared = prepare(int(records.size()), prefix, QStringLiteral(".txt"));
    QString name = prepared;
    try {
        // The folder comes first, since both the name check and the new file need it.
        criarPastaExportacao(m_folder);
        name = unusedName(prepared, prefix, QStringLiteral(".txt"));
        // The panel already shows the prepared name, so it changes only if the wait produced
        // another one.
        if (name != prepared)
            m_console.progress().setLabel(QStringLiteral("Gerando Arquivo %1...").arg(name));
        // Refused, not overwritten, should the name be taken between the check and here.
        RemittanceFile file(caminhoNaPasta(m_folder, name));
        RemittanceProgress progress(m_console.progress());
        for (qsizetype i = 0; i < records.size(); ++i) {
            progress.rowWritten(int(i));
            file.write(registro(records[i]));
            file.endLine();
        }
        // Closing happens inside the try and before the finish is reported, so an error thrown
        // here is still shown as a failed file.
        file.close();
        progress.finished(int(records.size()));
    } catch (const std::exception& failure) {
        // Errors from creating the folder, finding a name and writing all end here: the user sees
        // the cause behind the given prefix, and the caller gets an Abort instead of a name.
        m_console.dialogs().error(failurePrefix + norva::messageOf(failure));
        throw norva::Abort();
    }
    return name;
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TPedidoRoteirizador>& pedidos)
{
    return writeText(pedidos, QStringLiteral("PED"),
                     QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "));
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TClienteRoteirizador>& clientes)
{
    return writeText(clientes, QStringLiteral("CLI"),
                     QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "));
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TPedidoRastreador>& pedidos, LaterLayoutWriters& writers)
{
    const QString name = prepare(int(pedidos.size()), QStringLiteral("PED"), QStringLiteral(".xls"));
    // A false result from the writer becomes an empty name, so here the caller has to test the
    // returned text as well as expect an Abort from prepare.
    return writers.gravarPlanilhaPedidos(m_console, pedidos, m_folder, name) ? name : QString();
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TClienteRastreador>& clientes, LaterLayoutWriters& writers)
{
    const QString name = prepare(int(clientes.size()), QStringLiteral("CLI"), QStringLiteral(".xls"));
    return writers.gravarPlanilhaClientes(m_console, clientes, m_folder, name) ? name : QString();
}
