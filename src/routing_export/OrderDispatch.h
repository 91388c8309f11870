#pragma once

#include "routing_export/U_RegistrosRoteirizador.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class RoutingContext;
class CustomerCheck;
class LaterLayoutWriters;

// "&Gerar" of the routing console: sends the selected orders to the planner of the company's layout
// and records them in the order-integration register. A writer that fails shows its own message and
// stops the command before anything is registered.
class OrderDispatch {
public:
    OrderDispatch(RoutingContext& console, CustomerCheck& check);
    ~OrderDispatch();
    OrderDispatch(const OrderDispatch&) = delete;
    OrderDispatch& operator=(const OrderDispatch&) = delete;

    void B_GerarClick();
    void GerarRemessaPendentes();
    void GerarRemessaEnviados();
    // "Enviar" of the Ravex 2.0 layout: the current pending order goes to the monitoring window.
    void EnviarPedidosRavex();

    // Writers of the Visilog, Roadnet and Ravex layouts; not owned. By default the build's own.
    void setLaterLayoutWriters(LaterLayoutWriters* writers) { m_laterWriters = writers; }

    // Every file written by the last command (full paths), for the command line.
    const QStringList& writtenFiles() const { return m_writtenFiles; }

private:
    enum class Aba { Pendentes, Enviados };
    struct Selection;

    void gerarRemessa(Aba aba);
    void gerarRoteirizador(const Selection& selection);
    void gerarVisilog(const Selection& selection);
    void gerarRoadnet(const Selection& selection);
    void gerarPathFind(const Selection& selection);

    // The export folder, or the "Caminho Arquivo Exportação" message and a stop.
    QString pastaExportacao();
    // Key list 1 from the tab's dataset, or the selection message and a stop.
    void carregarSelecionados(const Selection& selection);
    [[noreturn]] void parar(const QString& message);
    void registrarArquivo(const QString& folder, const QString& name);
    void registrarPedidos(const QList<RegistroIntegracaoPedido>& pedidos, const QString& arquivo);
    LaterLayoutWriters& laterWriters();

    RoutingContext& m_console;
    CustomerCheck& m_check;
    QStringList m_writtenFiles;
    bool m_listasAtualizadas = false;
    LaterLayoutWriters* m_laterWriters = nullptr;
    std::unique_ptr<LaterLayoutWriters> m_ownWriters;
};
