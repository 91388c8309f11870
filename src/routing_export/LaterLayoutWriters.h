#pragma once

#include <QString>
#include <memory>

class RoutingContext;
namespace db {
class Dataset;
}

// The Ravex hand-off to the monitoring window, built apart from the planners' files. Until it is in
// place its step stops the dispatch with a message, before anything is registered.
class LaterLayoutWriters {
public:
    virtual ~LaterLayoutWriters() = default;

    // Hands the pending list's current order to the monitoring window ("Enviar").
    virtual void EnviarPedidosRavex(RoutingContext& console);
    // Sends every vehicle of the initial-load vehicle list whose SELECIONADO is 1 through the monitoring
    // window ("Envia Carga"), each with its row current; the caller reopens the list afterwards.
    virtual void EnviarCargaRavex(RoutingContext& console, db::Dataset& veiculos);

protected:
    // Shows that the layout cannot be dispatched yet and stops the command.
    [[noreturn]] static void indisponivel(RoutingContext& console, const QString& layout);
};

// The writers of this build.
std::unique_ptr<LaterLayoutWriters> createLaterLayoutWriters();
