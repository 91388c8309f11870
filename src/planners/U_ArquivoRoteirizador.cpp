/*
 * Turns lists of orders or customers into export files, as fixed-width text through a record
 * layout or as workbooks built in memory. Each public write begins with prepare, which stores the
 * folder, sets up the progress panel and proposes a name; the later steps read m_folder and so
 * depend on it. writeWhole settles the final name, which can differ from the proposed one, and
 * that is the name returned. A failure while building or writing ends in a dialog followed by
 * Abort.
 */
#include "planners/U_ArquivoRoteirizador.h"

#include "db/SharedRoutines.h"
#include "formats/XlsWriter.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/RemittanceFiles.h"
#include "planners/RoutingContext.h"
#include "planners/visilog/VisilogWorkbooks.h"

#include <QElapsedTimer>
#include <QThread>
#include <memory>

namespace {

// A name taken in this second is free in the next; more than this means a clock standing still.
constexpr qint64 kLongestWaitForName = 3000;

} // namespace

QString mensagemPastaNaoConfigurada()
{
    return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
                          "Parâmetros Venda aba \"Roteirização\". Por favor verifique.");
}

QString TArquivoRoteirizador::carimbo(const QDateTime& moment)
{
    QString text = moment.date().toString(QStringLiteral("dd/MM/yyyy"));
    // Only a time of exactly 00:00:00.000 is left out: midnight of 14/12/2026 gives 14122026,
    // while half a second later gives 14122026_000000.
    if (moment.time() != QTime(0, 0))
        text += u' ' + moment.time().toString(QStringLiteral("HH:mm:ss"));
    // A slash would be read as a folder separator, and Windows does not accept a colon in a file
    // name.
    return text.remove(u'/').remove(u':').replace(u' ', u'_');
}

const platform::RecordLayout& TArquivoRoteirizador::layoutPedido()
{
    using namespace campo;
    // Built on the first call and shared afterwards. FPeso and FVolume have no width here; theirs
    // comes from formatarQuantidadeRoteirizador, nine digits, a comma and six decimals, so 12.5
    // arrives as the 16 characters 000000012,500000.
    static const platform::RecordLayout layout{{
        direita("FIdCliente", 15),
        direita("FNumeroPedido", 15),
        esquerda("FPedidoInativo", 1),
        livre("FPeso"),
        livre("FVolume"),
    }, QStringLiteral("pedido"), QStringLiteral("FNumeroPedido")};
    return layout;
}

const platform::RecordLayout& TArquivoRoteirizador::layoutCliente()
{
    using namespace campo;
    // The field names must be those that linhas gives its columns, as they are the link between
    // the two. The widths add up to 225 characters.
    static const platform::RecordLayout layout{{
        direita("FId", 15),
        esquerda("FNome", 60),
        esquerda("FEndereco", 50),
        esquerda("FCidade", 30),
        esquerda("FEstado", 20),
        direita("FCep", 10),
        direita("FTelefone", 20),
        direita("FFax", 20),
    }, QStringLiteral("cliente"), QStringLiteral("FId")};
    return layout;
}

platform::TextRows TArquivoRoteirizador::linhas(const QList<TPedidoRoteirizador>& pedidos)
{
    // Values are matched to these names by position, so a field added or moved here must be added
    // or moved in the append below too.
    platform::TextRows rows({QStringLiteral("FIdCliente"), QStringLiteral("FNumeroPedido"), QStringLiteral("FPedidoInativo"),
                             QStringLiteral("FPeso"), QStringLiteral("FVolume")});
    for (const TPedidoRoteirizador& pedido : pedidos)
        rows.append({pedido.FIdCliente, pedido.FNumeroPedido, pedido.FPedidoInativo, pedido.FPeso, pedido.FVolume});
    return rows;
}

platform::TextRows TArquivoRoteirizador::linhas(const QList<TClienteRoteirizador>& clientes)
{
    platform::TextRows rows({QStringLiteral("FId"), QStringLiteral("FNome"), QStringLiteral("FEndereco"),
                             QStringLiteral("FCidade"), QStringLiteral("FEstado"), QStringLiteral("FCep"),
                             QStringLiteral("FTelefone"), QStringLiteral("FFax")});
    for (const TClienteRoteirizador& cliente : clientes)
        rows.append({cliente.FId, cliente.FNome, cliente.FEndereco, cliente.FCidade, cliente.FEstado, cliente.FCep,
                     cliente.FTelefone, cliente.FFax});
    return rows;
}

QString TArquivoRoteirizador::registro(const TPedidoRoteirizador& pedido)
{
    // A list of one record goes through the same columns and layout as a whole file, so the text
    // cannot drift from what writeText produces.
    const platform::TextRows rows = linhas({pedido});
    return platform::RecordFormatter(layoutPedido(), rows).line(0);
}

QString TArquivoRoteirizador::registro(const TClienteRoteirizador& cliente)
{
    const platform::TextRows rows = linhas({cliente});
    return platform::RecordFormatter(layoutCliente(), rows).line(0);
}

QString TArquivoRoteirizador::prepare(int records, const QString& prefix, const QString& extension)
{
    m_folder = m_console.parametro(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).toString();
    // A folder of blanks counts as not configured, but a valid one is kept untrimmed. The panel is
    // hidden before the throw because the code after it is not reached.
    if (m_folder.trimmed().isEmpty()) {
        m_console.dialogs().error(mensagemPastaNaoConfigurada());
        m_console.progress().hidePanel();
        throw norva::Abort();
    }
    platform::Progress& progress = m_console.progress();
    progress.setLabel(QStringLiteral("..."));
    progress.setMaximum(records);
    progress.refresh();
    // This is only a proposal: no file is created or reserved, and writeWhole checks the name
    // again.
    const QString name = nomeNoSegundo(prefix, extension);
    progress.setLabel(QStringLiteral("Gerando Arquivo %1...").arg(name));
    return name;
}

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
    // The wait is measured on this machine's timer, not on the server's clock that feeds the
    // names, so it ends even if that clock does not advance.
    waiting.start();
    while (caminhoOcupado(caminhoNaPasta(m_folder, name))) {
        if (waiting.elapsed() > kLongestWaitForName)
            throw norva::Error(QStringLiteral("O arquivo %1 já existe na pasta de exportação.").arg(name));
        // At 50 ms a round, the limit allows about 60 rounds at most. Several of them may rebuild
        // the same name until the server's second changes.
        QThread::msleep(50);
        name = nomeNoSegundo(prefix, extension);
    }
    return name;
}

QString TArquivoRoteirizador::writeWhole(QString name, const QString& prefix, const QString& extension,
                                         const std::function<void(RemittanceFile&)>& write)
{
    criarPastaExportacao(m_folder);
    // The lambda below changes name, so the proposed one is kept to tell whether the panel's label
    // needs replacing. For the same reason name is returned only after write has run.
    const QString prepared = name;
    // Asked before writing and again should another file take the name meanwhile.
    RemittanceFile file([&]() {
        name = unusedName(name, prefix, extension);
        if (name != prepared)
            m_console.progress().setLabel(QStringLiteral("Gerando Arquivo %1...").arg(name));
        return caminhoNaPasta(m_folder, name);
    });
    write(file);
    return name;
}

// Defined here because only the two text overloads below use it; Record selects the matching
// linhas. The call to prepare stays outside the try, so its abort for a blank folder does not
// bring up a second dialog.
template <class Record>
QString TArquivoRoteirizador::writeText(const QList<Record>& records, const platform::RecordLayout& layout,
                                        const QString& prefix, const QString& failurePrefix)
{
    const QString name = prepare(int(records.size()), prefix, QStringLiteral(".txt"));
    try {
        const platform::TextRows rows = linhas(records);
        const platform::RecordFormatter lines(layout, rows);
        return writeWhole(name, prefix, QStringLiteral(".txt"), [&](RemittanceFile& file) {
            RemittanceProgress progress(m_console.progress());
            writeLines(file, lines, progress);
        });
    } catch (const std::exception& failure) {
        m_console.dialogs().error(failurePrefix + norva::messageOf(failure));
        throw norva::Abort();
    }
}

std::function<void(int)> TArquivoRoteirizador::rowProgress()
{
    // Copies of a std::function copy what they capture. Through the shared pointer they all
    // advance one progress state, which lives until the last copy is gone.
    auto progress = std::make_shared<RemittanceProgress>(m_console.progress());
    return [progress](int written) { progress->rowWritten(written); };
}

QString TArquivoRoteirizador::writeWorkbook(const std::function<platform::Workbook()>& build, const QString& name,
                                            const QString& prefix)
{
    try {
        // The workbook arrives as a function so that it is built inside this try. Its bytes are
        // complete before writeWhole runs, so a failed build does not touch the export folder.
        const QByteArray bytes = platform::XlsWriter::toBytes(build());
        // A workbook of the same second belongs to another dispatch, whose orders are registered
        // against it: this one takes a free name, as the text files do.
        return writeWhole(name, prefix, QStringLiteral(".xls"), [&](RemittanceFile& file) {
            file.write(bytes);
            file.close();
        });
    } catch (const norva::Abort&) {
        // An abort has to pass unchanged; the handler below could otherwise show a save error for
        // it.
        throw;
    } catch (const std::exception&) {
        m_console.dialogs().warning(
            QStringLiteral("Erro ao Salvar o arquivo no caminho %1").arg(caminhoNaPasta(m_folder, name)));
        throw norva::Abort();
    }
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TPedidoRoteirizador>& pedidos)
{
    return writeText(pedidos, layoutPedido(), QStringLiteral("PED"),
                     QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "));
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TClienteRoteirizador>& clientes)
{
    return writeText(clientes, layoutCliente(), QStringLiteral("CLI"),
                     QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "));
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TPedidoRastreador>& pedidos)
{
    // prepare comes first because it sets the panel's maximum to the number of records, against
    // which rowProgress then counts the rows.
    const QString name = prepare(int(pedidos.size()), QStringLiteral("PED"), QStringLiteral(".xls"));
    return writeWorkbook([&] { return visilog_workbooks::pedidos(pedidos, rowProgress()); }, name, QStringLiteral("PED"));
}

QString TArquivoRoteirizador::GravarArquivoRoteirizador(const QList<TClienteRastreador>& clientes)
{
    const QString name = prepare(int(clientes.size()), QStringLiteral("CLI"), QStringLiteral(".xls"));
    return writeWorkbook([&] { return visilog_workbooks::clientes(clientes, rowProgress()); }, name, QStringLiteral("CLI"));
}
