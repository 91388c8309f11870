#pragma once

#include "formats/RecordLayout.h"
#include "planners/U_RegistrosRoteirizador.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class RemittanceFile;
class RoutingContext;
namespace platform {
class Workbook;
}

// Output files of the generic planner (fixed-width text, kinds 0 and 1) and of Visilog (workbooks,
// kinds 2 and 3) in the company's export folder, named by prefix and the server's date and time.
// Each file appears whole and each call returns its bare name. No file lands over another one: a
// name taken already gives way to the name of a later second. A blank export
// folder shows the "Caminho Arquivo Exportação" message and stops the command; a file that cannot be
// written shows its failure (a workbook: "Erro ao Salvar o arquivo no caminho ...") and stops the
// command, leaving no file behind.
class TArquivoRoteirizador {
public:
    explicit TArquivoRoteirizador(RoutingContext& console) : m_console(console) {}

    QString GravarArquivoRoteirizador(const QList<TPedidoRoteirizador>& pedidos);   // kind 0: PED....txt
    QString GravarArquivoRoteirizador(const QList<TClienteRoteirizador>& clientes); // kind 1: CLI....txt
    QString GravarArquivoRoteirizador(const QList<TPedidoRastreador>& pedidos);   // kind 2: PED....xls
    QString GravarArquivoRoteirizador(const QList<TClienteRastreador>& clientes); // kind 3: CLI....xls

    // The export folder the last call wrote into.
    QString folder() const { return m_folder; }

    // Date and time with "/" and ":" removed and the blank as "_": 14122026_090503; the date alone at
    // exactly midnight, where the host's date-time text has no time.
    static QString carimbo(const QDateTime& moment);

    // The record layouts of the text kinds, over the records' fields as columns.
    static const platform::RecordLayout& layoutPedido();
    static const platform::RecordLayout& layoutCliente();
    static platform::TextRows linhas(const QList<TPedidoRoteirizador>& pedidos);
    static platform::TextRows linhas(const QList<TClienteRoteirizador>& clientes);

    // One record of each text kind, without its line end.
    static QString registro(const TPedidoRoteirizador& pedido);
    static QString registro(const TClienteRoteirizador& cliente);

private:
    // Steps shared by every kind: the folder check, the progress panel and the file name.
    QString prepare(int records, const QString& prefix, const QString& extension);
    // prefix + the server's date and time + extension.
    QString nomeNoSegundo(const QString& prefix, const QString& extension);
    // name, or when its file exists already, the name of a later second whose file does not.
    QString unusedName(QString name, const QString& prefix, const QString& extension);
    // Runs write on a file that gets `name`, or the name of a later second should a file have that
    // name, once write has closed it; returns the name it got.
    QString writeWhole(QString name, const QString& prefix, const QString& extension,
                       const std::function<void(RemittanceFile&)>& write);
    template <class Record>
    QString writeText(const QList<Record>& records, const platform::RecordLayout& layout, const QString& prefix,
                      const QString& failurePrefix);
    // The workbook under name, or under a later second's name should a file have it.
    QString writeWorkbook(const std::function<platform::Workbook()>& build, const QString& name, const QString& prefix);

    // Moves the panel's position as the rows of a workbook are filled.
    std::function<void(int)> rowProgress();

    RoutingContext& m_console;
    QString m_folder;
};

// The message of a dispatch without an export folder.
QString mensagemPastaNaoConfigurada();
