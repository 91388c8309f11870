#pragma once

#include "formats/Workbook.h"
#include "routing_export/U_RegistrosRoteirizador.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class RoutingContext;

// Dispatch targets whose writers are built apart from the text files: the Visilog workbooks and the
// Ravex hand-off to the monitoring window. Until a layout's writer is in place its step stops the
// dispatch with a message, before anything is registered.
class LaterLayoutWriters {
public:
    virtual ~LaterLayoutWriters() = default;

    // Visilog order and customer workbooks, built in memory: TArquivoRoteirizador writes them whole
    // under a name no other file has.
    virtual platform::Workbook planilhaPedidos(RoutingContext& console, const QList<TPedidoRastreador>& pedidos);
    virtual platform::Workbook planilhaClientes(RoutingContext& console, const QList<TClienteRastreador>& clientes);

    // Hands the pending list's current order to the monitoring window ("Enviar").
    virtual void EnviarPedidosRavex(RoutingContext& console);

protected:
    // Shows that the layout cannot be dispatched yet and stops the command.
    [[noreturn]] static void indisponivel(RoutingContext& console, const QString& layout);
};

// The writers of this build.
std::unique_ptr<LaterLayoutWriters> createLaterLayoutWriters();
